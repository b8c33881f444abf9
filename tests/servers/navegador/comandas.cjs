// The order-tab web app in a real browser at a phone's size: login, the tab grid, a pizza of
// two flavours with a complement and a drink into the cart, posting it, and the tab's lines.
// Every step waits on a state of the page, never on time. Arguments: --url, --capturas,
// --chromium. Prints one JSON line with what the page posted.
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
    const tela = (nome) => page.waitForSelector('body[data-tela="' + nome + '"]');
    const texto = (seletor) => page.$eval(seletor, (e) => e.textContent.trim());
    const clicarTexto = async (seletor, rotulo) => {
      const h = await page.waitForFunction((s, t) => [...document.querySelectorAll(s)].find((e) => e.textContent.includes(t)), {}, seletor, rotulo);
      await h.asElement().click();
    };

    await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
    await tela('telaLogin');
    // The smallest control a finger taps on the screen shown now.
    const menorAltura = () => page.$$eval('button, input:not([type=checkbox]):not([type=hidden]), select',
      (l) => l.filter((e) => e.offsetParent !== null).reduce((m, e) => Math.min(m, e.getBoundingClientRect().height), 1e9));
    const alturas = {};
    alturas.login = await menorAltura();
    await captura('01-login');
    await page.type('#usuario', 'garcom@loja.com');
    await page.type('#senha', 'mesa123');
    await page.click('#btnEntrar');
    await tela('telaComandas');
    await page.waitForSelector('#gradeComandas[data-carregada="1"] [data-comanda="12"].btn-warning');
    alturas.comandas = await menorAltura();
    await captura('02-comandas');

    await page.click('[data-comanda="12"]');
    await tela('telaCatalogo');
    await clicarTexto('#listaCategorias .btn', 'PIZZAS');
    await clicarTexto('#listaItens .list-group-item', 'CALABRESA');
    await tela('telaItem');
    await clicarTexto('#listaMeios label', 'MUSSARELA');
    await clicarTexto('#listaComplementos label', 'BORDA CATUPIRY');
    await page.waitForFunction(() => document.getElementById('precoItem').textContent === 'R$ 50,50');
    alturas.item = await menorAltura();
    await captura('03-item');
    await page.click('#btnAdicionar');
    await tela('telaCatalogo');
    await clicarTexto('#listaCategorias .btn', 'BEBIDAS');
    await clicarTexto('#listaItens .list-group-item', 'REFRIGERANTE');
    await tela('telaItem');
    await page.click('#btnMais');
    await page.click('#btnAdicionar');
    await tela('telaCatalogo');
    await page.waitForFunction(() => document.getElementById('qtdCarrinho').textContent === '2');

    await page.click('#btnCarrinho');
    await tela('telaCarrinho');
    const total = await texto('#totalCarrinho');
    alturas.carrinho = await menorAltura();
    await captura('04-carrinho');

    // Posting: the page sends the order to the order route and answers what the server says.
    const enviado = page.waitForRequest((r) => r.url().endsWith('/set_pedido') && r.method() === 'POST');
    const respondido = page.waitForResponse((r) => r.url().endsWith('/set_pedido'));
    await page.click('#btnEnviarPedido');
    const pedido = JSON.parse((await enviado).postData());
    const resposta = await respondido;
    await page.waitForFunction(() => !document.getElementById('aviso').classList.contains('d-none'));
    const aviso = await texto('#aviso');
    await captura('05-envio');

    // A confirmed order opens the tab's lines and total as the server has them.
    await tela('telaComanda');
    await page.waitForSelector('#linhasComanda[data-carregada="1"]');
    const linhas = await page.$$eval('#linhasComanda li', (l) => l.map((e) => e.textContent.trim()));
    const totalComanda = await texto('#totalComanda');
    await captura('06-comanda');

    // A part of the tab received into the register: the sale stays open with its lines.
    await page.waitForSelector('#formPagamento:not(.d-none)');
    await page.waitForFunction(() => document.querySelectorAll('#caixaPagamento option').length > 0);
    const valorSugerido = await page.$eval('#valorPagamento', (e) => e.value);
    await page.type('#valorPagamento', '10,00');
    await page.select('#formaPagamento', 'PIX');
    await page.click('#btnReceber');
    await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('registrado'));
    const avisoPagamento = await texto('#aviso');
    await captura('07-pagamento');

    // Another order whose answer is cut on its way back: the page asks the server whether it
    // arrived before the cart may change; told first that it is still being written, it keeps
    // the cart and asks again, then learns it did, forgets the cart and shows the tab.
    await page.click('#btnNovoPedido');
    await tela('telaCatalogo');
    await clicarTexto('#listaCategorias .btn', 'BEBIDAS');
    await clicarTexto('#listaItens .list-group-item', 'REFRIGERANTE');
    await tela('telaItem');
    await page.click('#btnAdicionar');
    await tela('telaCatalogo');
    await page.click('#btnCarrinho');
    await tela('telaCarrinho');
    await page.setRequestInterception(true);
    let cortar = true;
    let perguntas = 0;
    page.on('request', async (r) => {
      if (r.url().includes('/pedido_chegou') && ++perguntas === 1)
        return r.respond({ status: 200, contentType: 'application/json', body: JSON.stringify({ code: 200, mensagem: 'sucesso', chegou: false, escrevendo: true }) });
      if (!cortar || !r.url().endsWith('/set_pedido')) return r.continue();
      cortar = false;
      await fetch(r.url(), { method: 'POST', headers: r.headers(), body: r.postData() });
      await r.abort('connectionreset');
    });
    await page.click('#btnEnviarPedido');
    await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('sendo gravado'));
    const avisoGravando = await texto('#aviso');
    await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('mas o pedido chegou'), { timeout: 120000 });
    const avisoQueda = await texto('#aviso');
    await tela('telaComanda');
    await page.waitForSelector('#linhasComanda[data-carregada="1"]');
    const linhasDepoisDaQueda = await page.$$eval('#linhasComanda li', (l) => l.map((e) => e.textContent.trim()));
    const carrinhoDepoisDaQueda = await texto('#qtdCarrinho');
    await captura('08-queda');

    // The rest of the tab in cash, a note above it: booked with its change, which the page shows
    // the waiter who hands it back.
    await page.waitForSelector('#formPagamento:not(.d-none)');
    await page.type('#valorPagamento', '100,00');
    await page.select('#formaPagamento', 'DINHEIRO');
    await page.click('#btnReceber');
    await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('Troco'));
    const avisoTroco = await texto('#aviso');
    await captura('09-troco');

    console.log(JSON.stringify({ total, pedido, statusPedido: resposta.status(), aviso, linhas, totalComanda, alturas, valorSugerido, avisoPagamento,
                                 avisoQueda, avisoGravando, perguntas, linhasDepoisDaQueda, carrinhoDepoisDaQueda, avisoTroco, externos, erros }));
  } finally {
    await navegador.close();
  }
}

principal().catch((e) => { console.error(e && e.stack ? e.stack : String(e)); process.exit(1); });
