// A customer at a table orders through the table's QR code and follows the order: waiting for
// the shop, then accepted (the counter accepts it meanwhile), then a second order refused with
// its reason. The test answers at the counter once it sees each order waiting; the page is
// refreshed with its own button until the answer shows. Arguments: --url, --capturas,
// --chromium, --comanda, --codigo. Prints one JSON line.
'use strict';
const { executar, argumento } = require('./telefoneMovel.cjs');

executar(async ({ url, page, captura, tela, noCarrinho }) => {
  const cartoes = () => page.$$eval('#pedidosCliente .pedido-cliente', (l) => l.map((e) => ({
    status: Number(e.dataset.status), texto: e.textContent.replace(/\s+/g, ' ').trim() })));
  // Refreshes until a card of one of those statuses is first in the list (the newest order).
  const esperarPrimeiro = async (status) => {
    for (let i = 0; i < 120; ++i) {
      await page.click('#btnAtualizarComanda');
      try {
        await page.waitForFunction((s) => {
          const c = document.querySelector('#pedidosCliente .pedido-cliente');
          return c && s.includes(Number(c.dataset.status)) && document.getElementById('linhasComanda').dataset.carregada === '1';
        }, { timeout: 1000 }, status);
        return;
      } catch (e) { /* not yet */ }
    }
    throw new Error('a página não mostrou o pedido com status ' + status.join(' ou '));
  };
  // From the catalogue: a soft drink in the cart, sent, and the tab shown with it waiting.
  const pedirDoCatalogo = async () => {
    await noCarrinho('BEBIDAS', 'REFRIGERANTE');
    await page.click('#btnEnviarPedido');
    await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('aprovação'));
    await tela('telaComanda');
  };
  await page.goto(url + '/?comanda=' + argumento('comanda') + '&codigo=' + argumento('codigo'), { waitUntil: 'domcontentloaded' });
  await tela('telaCatalogo');
  await pedirDoCatalogo();
  await page.waitForFunction(() => document.querySelector('#pedidosCliente .pedido-cliente'));
  const aguardando = await cartoes();
  await captura('mesa-01-aguardando');

  // Accepted: the tab's own sale (0) or joined into the tab's sale (-2).
  await esperarPrimeiro([0, -2]);
  const aceito = await cartoes();
  const linhasDepoisDeAceito = await page.$$eval('#linhasComanda li', (l) => l.map((e) => e.textContent.replace(/\s+/g, ' ').trim()));
  await captura('mesa-02-aceito');

  await page.click('#btnNovoPedido');
  await tela('telaCatalogo');
  await pedirDoCatalogo();
  await esperarPrimeiro([-1]);
  const recusado = await cartoes();
  await captura('mesa-03-recusado');
  // Tapped twice at once, the tab is read twice over itself: each order still shows once.
  await page.$eval('#btnAtualizarComanda', (b) => { b.click(); b.click(); });
  await page.waitForNetworkIdle({ idleTime: 300 });
  await page.waitForFunction(() => document.getElementById('linhasComanda').dataset.carregada === '1');
  const depoisDeDoisToques = await cartoes();
  return { aguardando, aceito, linhasDepoisDeAceito, recusado, depoisDeDoisToques };
});
