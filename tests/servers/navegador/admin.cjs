// The administrator's pages of the order-tab web app in a real browser at a phone's size: each
// of the eight /admin paths and /configuracoes answers its page or script, and each page makes
// one write through the server's routes (a category, an item's photo, the site's data, the
// app's title). Every step waits on a state of the page, never on time. Arguments: --url,
// --capturas, --chromium, --usuario, --senha. Prints one JSON line with what the pages showed.
'use strict';
const { executar, argumento } = require('./telefoneMovel.cjs');

executar(async ({ url, page, captura }) => {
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
  await avisoCom('Categoria cadastrada com sucesso!');
  await page.waitForFunction(() => [...document.querySelectorAll('#listaCategorias li')].some((e) => e.textContent.includes('SOBREMESAS')));
  const categorias = await page.$$eval('#listaCategorias li', (l) => l.map((e) => e.textContent));
  const marcacao = await page.$$eval('#listaCategorias b', (l) => l.length);
  await page.waitForFunction(() => document.querySelectorAll('#qrCodes img').length > 0);
  const qrCodes = await page.$$eval('#qrCodes a', (l) => l.map((e) => e.getAttribute('href')));
  // An item with its price: the list shows it once saved.
  await page.type('#nomeItem', 'Pudim');
  await page.type('#precoItem', '8,50');
  await page.click('#formItem button[type=submit]');
  await page.waitForFunction(() => [...document.querySelectorAll('#listaItensAdmin li')].some((e) => e.textContent.includes('PUDIM')));
  const itens = await page.$$eval('#listaItensAdmin li', (l) => l.map((e) => e.textContent.trim()));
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

  return { paginas, categorias, marcacao, qrCodes, itens, alturas, tituloApp };
});
