// A phone for the waiters' pages in headless Chromium: the command-line arguments (--url,
// --capturas, --chromium), the browser at a phone's size, the requests that left the server
// and the page's script errors, and the steps every script uses. Each step waits on a state
// of the page, never on time.
'use strict';
const puppeteer = require('puppeteer-core');
const path = require('path');

function argumento(nome) {
  const i = process.argv.indexOf('--' + nome);
  return i > 0 ? process.argv[i + 1] : undefined;
}

// Runs passos(telefone) in a new browser and prints its result as one JSON line, with the
// outside requests and script errors; a failure ends the process with its stack.
function executar(passos) {
  const url = argumento('url');
  const capturas = argumento('capturas');
  const chromium = argumento('chromium') || '/usr/bin/chromium';
  (async () => {
    const navegador = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
    });
    try {
      const page = await navegador.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
      page.setDefaultTimeout(30000);
      const externos = [];
      page.on('request', (r) => { if (!r.url().startsWith(url) && !r.url().startsWith('data:')) externos.push(r.url()); });
      const erros = [];
      page.on('pageerror', (e) => erros.push(String(e)));
      const t = {
        url,
        page,
        captura: (nome) => page.screenshot({ path: path.join(capturas, nome + '.png'), fullPage: false }),
        // The visible element of the selector whose text holds the caption. The click goes to
        // the element itself: a click by screen position misses when the layout moves between
        // finding the element and clicking (photos still loading, a view scrolled to the top),
        // which a busy machine makes likely.
        clicarTexto: async (seletor, rotulo) => {
          const h = await page.waitForFunction((s, r) => [...document.querySelectorAll(s)].find(
            (e) => e.offsetParent !== null && e.textContent.includes(r)), {}, seletor, rotulo);
          await h.asElement().evaluate((e) => e.click());
        },
        // The same for a click that loads another page.
        navegarTexto: async (seletor, rotulo) => {
          const h = await page.waitForFunction((s, r) => [...document.querySelectorAll(s)].find(
            (e) => e.offsetParent !== null && e.textContent.includes(r)), {}, seletor, rotulo);
          await Promise.all([page.waitForNavigation(), h.asElement().evaluate((e) => e.click())]);
        },
        // The visible element of the selector, clicked as clicarTexto clicks (on the element).
        clicar: async (seletor) => {
          const h = await page.waitForSelector(seletor, { visible: true });
          await h.evaluate((e) => e.click());
        },
        visivel: (seletor) => page.waitForSelector(seletor, { visible: true }),
        texto: (seletor) => page.$eval(seletor, (e) => e.textContent.replace(/\s+/g, ' ').trim()),
        // The web app's screens: one shown, and from the catalogue one unit of an item into the
        // cart, the cart open.
        tela: (nome) => page.waitForSelector('body[data-tela="' + nome + '"]'),
        noCarrinho: async (categoria, item) => {
          await t.clicarTexto('#listaCategorias .btn', categoria);
          await t.clicarTexto('#listaItens .list-group-item', item);
          await t.tela('telaItem');
          await page.click('#btnAdicionar');
          await t.tela('telaCatalogo');
          await page.click('#btnCarrinho');
          await t.tela('telaCarrinho');
        },
        entrar: async (login, senha) => {
          await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
          await page.waitForSelector('input[name=login]', { visible: true });
          await page.type('input[name=login]', login);
          await page.type('input[name=senha]', senha);
          await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
          await page.waitForSelector('#comandas');
        },
      };
      const resultado = await passos(t);
      process.stdout.write(JSON.stringify(Object.assign(resultado, { externos, erros })) + '\n');
    } finally {
      await navegador.close();
    }
  })().catch((e) => {
    console.error(e && e.stack ? e.stack : String(e));
    process.exit(1);
  });
}

module.exports = { executar, argumento };
