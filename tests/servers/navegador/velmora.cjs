// The waiters' pages in a real browser at a phone's size: login, the tab grid with a free and
// a busy tab, a pizza with a complement and a note, a half-and-half pizza and two drinks into
// the cart, and the order sent. Every step waits on a state of the page, never on time. Arguments: --url,
// --capturas, --chromium. Prints one JSON line with the cart's form fields.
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
    const captura = (nome) => page.screenshot({ path: path.join(capturas, nome + '.png'), fullPage: false });
    // The visible element of the selector whose text holds the caption.
    const clicarTexto = async (seletor, rotulo) => {
      const h = await page.waitForFunction((s, t) => [...document.querySelectorAll(s)].find(
        (e) => e.offsetParent !== null && e.textContent.includes(t)), {}, seletor, rotulo);
      await h.asElement().click();
    };
    const visivel = (seletor) => page.waitForSelector(seletor, { visible: true });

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
    const campos = await page.$eval('form[action="/salvarpedido"]', (f) => [...new FormData(f).entries()]);

    // The order is sent and saved.
    await Promise.all([page.waitForNavigation(), page.click('form[action="/salvarpedido"] button[type=submit]')]);
    const salvo = await page.$eval('.alert', (e) => e.textContent.trim());
    await captura('07-pedido');
    process.stdout.write(JSON.stringify({ cartoes, comanda, visiveis, campos, salvo, externos, erros }) + '\n');
  } finally {
    await navegador.close();
  }
}

principal().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
