// The administrator's pages of the order-tab web app in a real browser at a phone's size: each
// of the eight /admin paths and /configuracoes answers its page or script, and each page makes
// one write through the server's routes (a category, an item's photo, the site's data, the
// app's title). Every step waits on a state of the page, never on time. Arguments: --url,
// --capturas, --chromium, --usuario, --senha. Prints one JSON line with what the pages showed.
'use strict';
const puppeteer = require('puppeteer-core');
const path = require('path');

function argumento(nome) {
  const i = process.argv.indexOf('--' + nome);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const url = argumento('url');
const capturas = argumento('capturas');
const chromium = argumento('chromium') || '/usr/bin/chromium';

async function principal() {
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
    const captura = (nome) => page.screenshot({ path: path.join(capturas, nome + '.png'), fullPage: true });
    const avisoCom = (t) => page.waitForFunction((x) => document.getElementById('aviso').textContent.includes(x), {}, t);
    const aberta = () => page.waitForSelector('#telaAdmin:not(.d-none)');
    // The smallest height of the controls a finger taps on the page now.
    const menorAltura = () => page.$$eval('button, a.btn, input:not([type=checkbox]):not([type=hidden]), select, textarea',
      (l) => l.filter((e) => e.offsetParent !== null).reduce((m, e) => Math.min(m, e.getBoundingClientRect().height), 1e9));

    const paginas = {};
    for (const p of ['/admin/', '/admin/fotos', '/admin/fotos/', '/admin/site', '/admin/site/', '/configuracoes',
      '/admin/configuracoes.js', '/admin/fotos/fotos.js', '/admin/fotos.js']) {
      const r = await page.goto(url + p, { waitUntil: 'domcontentloaded' });
      paginas[p] = { status: r.status(), tipo: r.headers()['content-type'] || '', tamanho: (await r.text()).length };
    }
    const alturas = {};

    // The administration page: the login, then a new category.
    await page.goto(url + '/admin/', { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('#telaLogin:not(.d-none)');
    await page.type('#usuarioAdmin', argumento('usuario'));
    await page.type('#senhaAdmin', argumento('senha'));
    await page.click('#btnEntrarAdmin');
    await aberta();
    await page.waitForFunction(() => document.querySelectorAll('#listaCategorias li').length > 0);
    await page.type('#nomeCategoria', 'Sobremesas <b>finas</b>');
    await page.click('#formCategoria button');
    await avisoCom('Categoria atualizada com sucesso!');
    await page.waitForFunction(() => [...document.querySelectorAll('#listaCategorias li')].some((e) => e.textContent.includes('SOBREMESAS')));
    const categorias = await page.$$eval('#listaCategorias li', (l) => l.map((e) => e.textContent));
    const marcacao = await page.$$eval('#listaCategorias b', (l) => l.length);
    await page.waitForFunction(() => document.querySelectorAll('#qrCodes img').length > 0);
    const qrCodes = await page.$$eval('#qrCodes a', (l) => l.map((e) => e.getAttribute('href')));
    alturas.admin = await menorAltura();
    await captura('admin-01-admin');

    // The items' photos: one item gets an address.
    await page.goto(url + '/admin/fotos', { waitUntil: 'domcontentloaded' });
    await aberta();
    await page.waitForSelector('#listaFotos li[data-item] input');
    await page.type('#listaFotos li[data-item] input', 'https://fotos.exemplo.com/pizza.jpg');
    await page.click('#listaFotos li[data-item] button');
    await avisoCom('gravada.');
    alturas.fotos = await menorAltura();
    await captura('admin-02-fotos');

    // The site's data, kept in the settings object.
    await page.goto(url + '/admin/site/', { waitUntil: 'domcontentloaded' });
    await aberta();
    await page.waitForFunction(() => document.getElementById('chavePublica').textContent !== '' || document.getElementById('identificadorSite').textContent !== '');
    await page.type('#nomeSite', 'PIZZARIA DO ZE');
    await page.click('#formSite button[type=submit]');
    await avisoCom('Dados do site gravados.');
    alturas.site = await menorAltura();
    await captura('admin-03-site');

    // The app's settings: its title, which the app then shows.
    await page.goto(url + '/configuracoes', { waitUntil: 'domcontentloaded' });
    await aberta();
    await page.type('#tituloApp', 'Comandas do Zé');
    await page.click('#formConfiguracoes button[type=submit]');
    await avisoCom('Configurações gravadas.');
    alturas.configuracoes = await menorAltura();
    await captura('admin-04-configuracoes');

    await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => document.getElementById('titulo').textContent === 'Comandas do Zé');
    const tituloApp = await page.$eval('#titulo', (e) => e.textContent);

    console.log(JSON.stringify({ paginas, categorias, marcacao, qrCodes, alturas, tituloApp, externos, erros }));
  } finally {
    await navegador.close();
  }
}

principal().catch((e) => { console.error(e && e.stack ? e.stack : String(e)); process.exit(1); });
