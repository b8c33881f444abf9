// A customer's order in a real browser at a phone's size. The first send reaches the server but
// its answer is lost: the page says the connection dropped, that the order may have arrived and
// that sending again is safe, and keeps the cart. Sent again, the order waits for the shop and
// the page says so. With the server then off the air, the page says the server does not answer.
// Arguments: --url, --capturas, --chromium, --usuario, --senha. Prints one
// JSON line.
'use strict';
const { executar, argumento } = require('./telefoneMovel.cjs');

executar(async ({ url, page, captura, tela, noCarrinho }) => {
  const textoAviso = () => page.$eval('#aviso', (e) => e.textContent.replace(/\s+/g, ' ').trim());
  // From the catalogue: a can into the cart, and the cart open.
  const refrigeranteNoCarrinho = () => noCarrinho('BEBIDAS', 'REFRIGERANTE');
  await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
  await tela('telaLogin');
  await page.type('#usuario', argumento('usuario'));
  await page.type('#senha', argumento('senha'));
  await page.click('#btnEntrar');
  await tela('telaCatalogo');
  await refrigeranteNoCarrinho();

  // The first order goes to the server from here; the browser then sees its connection reset.
  await page.setRequestInterception(true);
  let perder = true, foraDoAr = false;
  page.on('request', async (r) => {
    if (foraDoAr && r.url().startsWith(url)) return r.abort('connectionrefused');
    if (!perder || !r.url().endsWith('/set_pedido')) return r.continue();
    perder = false;
    await fetch(r.url(), { method: 'POST', headers: r.headers(), body: r.postData() });
    await r.abort('connectionreset');
  });
  await page.click('#btnEnviarPedido');
  await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('conexão'));
  const avisoPerdido = await textoAviso();
  const telaDepoisDaQueda = await page.$eval('body', (e) => e.dataset.tela);
  const envioLiberado = await page.$eval('#btnEnviarPedido', (e) => !e.disabled);
  await captura('cliente-01-queda');

  await page.click('#btnEnviarPedido');
  await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('aprovação'));
  const avisoAguardando = await textoAviso();
  await captura('cliente-02-aguardando');

  // Then the server goes off the air: nothing reaches it, and the page says so instead of
  // saying that the order may have arrived.
  await tela('telaComanda');
  await page.click('#btnNovoPedido');
  await tela('telaCatalogo');
  await refrigeranteNoCarrinho();
  foraDoAr = true;
  await page.click('#btnEnviarPedido');
  await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('não responde'));
  const avisoForaDoAr = await textoAviso();
  await captura('cliente-03-fora-do-ar');
  return { avisoPerdido, telaDepoisDaQueda, envioLiberado, avisoAguardando, avisoForaDoAr };
});
