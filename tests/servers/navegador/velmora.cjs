// The waiters' pages in a real browser at a phone's size: login, the tab grid with a free and
// a busy tab, a pizza with a complement and a note, a half-and-half pizza and two drinks into
// the cart, and the order sent with the server off the air, then with its answer cut. Prints one
// JSON line with the cart's form fields.
'use strict';
const { executar } = require('./telefoneMovel.cjs');

executar(async ({ page, captura, clicar, clicarTexto, visivel, url }) => {
  await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
  await visivel('input[name=login]');
  await captura('01-login');
  await page.type('input[name=login]', 'garcom@loja.com');
  await page.type('input[name=senha]', 'mesa123');
  await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  await page.waitForSelector('#comandas', { timeout: 30000 });
  const cartoes = await page.$$eval('#comandas .card', (l) => l.map((c) => ({ texto: c.textContent.trim(), classe: c.className })));
  await captura('02-comandas');

  await Promise.all([page.waitForNavigation(), clicarTexto('#comandas .card', '#013')]);
  await visivel('#categorias');
  const comanda = await page.$eval('#cescolhida', (e) => e.textContent);
  await captura('03-catalogo');

  // A large pepperoni with a stuffed crust and a note.
  await clicarTexto('#categorias .col-6', 'PIZZAS');
  await clicarTexto('.col-6 .card', 'CALABRESA');
  await clicarTexto('.card-body[data-preco] label', 'BORDA');
  await clicarTexto('.card-body[data-preco] label', 'sem cebola');
  await captura('04-produto');
  await clicarTexto('.card-body[data-preco] a.btn-success', 'Adicionar ao Pedido');
  await visivel('#categorias');

  // Half mozzarella, half pepperoni.
  await clicarTexto('#categorias .col-6', 'PIZZAS');
  await clicarTexto('.col-6 .card', 'MUSSARELA');
  await clicarTexto('.card-body[data-preco] a.btn-info', 'Personalizar Meio a Meio');
  await clicarTexto('button.btn-danger', 'CALABRESA GRANDE');
  await page.waitForFunction(() => [...document.querySelectorAll('[id^=divisaomsg] button')].length === 2);
  await captura('05-meio-a-meio');
  await clicarTexto('button.btn-primary', 'Adicionar ao Pedido');
  await visivel('#categorias');

  // Two cans.
  await clicarTexto('#categorias .col-6', 'BEBIDAS');
  await clicarTexto('.col-6 .card', 'REFRIGERANTE');
  await clicarTexto('.card-body[data-preco] a.btn-primary', '+');
  await clicarTexto('.card-body[data-preco] a.btn-success', 'Adicionar ao Pedido');
  await page.waitForFunction(() => document.querySelectorAll('#carrinhoitensv .linha-carrinho').length === 3);
  await page.$eval('#carrinho', (e) => e.scrollIntoView());
  await captura('06-carrinho');

  const visiveis = await page.$$eval('#carrinhoitensv .linha-carrinho', (l) => l.map((e) => e.textContent.replace(/\s+/g, ' ').trim()));
  const totalCarrinho = await page.$eval('#totalcarrinho', (e) => e.textContent.trim());
  // The smallest control a finger taps on the catalogue page.
  const menorAltura = await page.$$eval('a.btn, button, input[type=number], input[type=search], input[type=text]',
    (l) => l.filter((e) => e.offsetParent !== null).reduce((m, e) => Math.min(m, e.getBoundingClientRect().height), 1e9));
  const campos = await page.$eval('form[action="/salvarpedido"]', (f) => [...new FormData(f).entries()]);

  // With the server off the air nothing reaches it: the page says the server does not answer,
  // not that the order may have arrived, and the cart cannot change until the server says.
  const cdp = await page.target().createCDPSession();
  await cdp.send('Fetch.enable', { patterns: [{ urlPattern: '*salvarpedido*' }, { urlPattern: '*pedidochegou*' }] });
  const recusar = (e) => cdp.send('Fetch.failRequest', { requestId: e.requestId, errorReason: 'ConnectionRefused' });
  cdp.on('Fetch.requestPaused', recusar);
  await clicar('form[action="/salvarpedido"] button[type=submit]');
  await page.waitForFunction(() => (document.getElementById('avisoenvio') || {}).textContent?.includes('não responde'));
  const avisoForaDoAr = await page.$eval('#avisoenvio', (e) => e.textContent.trim());
  const removerTravado = await page.$$eval('#carrinhoitensv .linha-carrinho button', (l) => l.length > 0 && l.every((b) => b.disabled));
  await cdp.send('Fetch.disable');
  cdp.off('Fetch.requestPaused', recusar);

  // Back on the air, the page (reloaded) asks first: the order never arrived, the cart is
  // kept and can change again.
  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => (document.getElementById('avisoenvio') || {}).textContent?.includes('não chegou'));
  const avisoNaoChegou = await page.$eval('#avisoenvio', (e) => e.textContent.trim());
  const depoisDeRecarregar = await page.$$eval('#carrinhoitensv .linha-carrinho', (l) => l.length);
  const removerLiberado = await page.$$eval('#carrinhoitensv .linha-carrinho button', (l) => l.length > 0 && l.every((b) => !b.disabled));
  const camposDepois = await page.$eval('form[action="/salvarpedido"]', (f) => [...new FormData(f).entries()]);

  // The send that reaches the server has its answer cut: the page asks the server, which first
  // says the order is still being written (the cart stays locked and the page asks again), then
  // that it arrived: the page forgets the cart and shows the tab as it is.
  await cdp.send('Fetch.enable', { patterns: [{ urlPattern: '*salvarpedido*', requestStage: 'Response' }, { urlPattern: '*pedidochegou*' }] });
  let perguntas = 0;
  cdp.on('Fetch.requestPaused', (e) => {
    if (e.request.url.includes('salvarpedido')) return cdp.send('Fetch.failRequest', { requestId: e.requestId, errorReason: 'ConnectionReset' });
    if (++perguntas > 1) return cdp.send('Fetch.continueRequest', { requestId: e.requestId });
    return cdp.send('Fetch.fulfillRequest', { requestId: e.requestId, responseCode: 200, responseHeaders: [{ name: 'Content-Type', value: 'application/json' }],
      body: Buffer.from(JSON.stringify({ chegou: false, escrevendo: true })).toString('base64') });
  });
  const navegou = page.waitForNavigation({ timeout: 120000 });
  await clicar('form[action="/salvarpedido"] button[type=submit]');
  await page.waitForFunction(() => (document.getElementById('avisoenvio') || {}).textContent?.includes('sendo gravado'));
  const avisoGravando = await page.$eval('#avisoenvio', (e) => e.textContent.trim());
  const travadoGravando = await page.$$eval('#carrinhoitensv .linha-carrinho button', (l) => l.length > 0 && l.every((b) => b.disabled));
  await navegou;
  await page.waitForSelector('#avisochegou');
  const avisoPerdido = await page.$eval('#avisochegou', (e) => e.textContent.trim());
  const paginaDepoisDaQueda = new URL(page.url()).pathname;
  const comandaDepoisDaQueda = await page.$eval('body', (e) => e.textContent.replace(/\s+/g, ' '));
  await captura('07-resposta-perdida');
  await cdp.send('Fetch.disable');
  await captura('08-pedido');
  // Once it arrived, the cart is empty when the catalogue opens again.
  await page.goto(url + '/produtos?c=13', { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('#carrinhoitensv');
  const carrinhoDepoisDoEnvio = await page.$$eval('#carrinhoitensv .linha-carrinho', (l) => l.length);
  return { cartoes, comanda, visiveis, totalCarrinho, menorAltura, campos, camposDepois, avisoForaDoAr, removerTravado, avisoNaoChegou,
           removerLiberado, avisoPerdido, paginaDepoisDaQueda, comandaDepoisDaQueda, depoisDeRecarregar, carrinhoDepoisDoEnvio,
           avisoGravando, travadoGravando, perguntas };
});
