// A staff login without the right to send orders, in a real browser at a phone's size: it is
// told so as soon as it logs in, before any cart, and the send button is not offered.
// Arguments: --url, --chromium, --usuario, --senha. Prints one JSON line.
'use strict';
const puppeteer = require('puppeteer-core');

function argumento(nome) {
  const i = process.argv.indexOf('--' + nome);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const url = argumento('url');

async function principal() {
  const navegador = await puppeteer.launch({
    executablePath: argumento('chromium') || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
  });
  try {
    const page = await navegador.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    page.setDefaultTimeout(30000);
    const erros = [];
    page.on('pageerror', (e) => erros.push(String(e)));
    await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('body[data-tela="telaLogin"]');
    await page.type('#usuario', argumento('usuario'));
    await page.type('#senha', argumento('senha'));
    await page.click('#btnEntrar');
    await page.waitForSelector('body[data-tela="telaComandas"]');
    const visivel = (id) => page.$eval(id, (e) => !e.classList.contains('d-none') && e.offsetParent !== null);
    const aviso = await visivel('#avisoEnviar');
    const textoAviso = await page.$eval('#avisoEnviar', (e) => e.textContent.replace(/\s+/g, ' ').trim());
    const botaoEnviar = await page.$eval('#btnEnviarPedido', (e) => !e.classList.contains('d-none'));
    console.log(JSON.stringify({ aviso, textoAviso, botaoEnviar, erros }));
  } finally {
    await navegador.close();
  }
}

principal().catch((e) => { console.error(e && e.stack ? e.stack : String(e)); process.exit(1); });
