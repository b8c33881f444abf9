// A customer's order in a real browser at a phone's size. The first send reaches the server but
// its answer is lost: the page asks the server whether it arrived, forgets the cart and shows
// the order waiting for the shop. With the server then off the air, the page says the server
// does not answer and the cart cannot change; sent again once it answers, the order waits.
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
  // The page asks the server whether the order arrived: it did, and the customer sees it wait.
  await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('conexão'));
  const avisoPerdido = await textoAviso();
  await tela('telaComanda');
  await page.waitForSelector('#pedidosCliente .pedido-cliente[data-status="10"]');
  const telaDepoisDaQueda = await page.$eval('body', (e) => e.dataset.tela);
  const carrinhoDepoisDaQueda = await page.$eval('#qtdCarrinho', (e) => e.textContent);
  await captura('cliente-01-queda');

  // Then the server goes off the air: nothing reaches it, and the page says so instead of
  // saying that the order may have arrived; the cart cannot change until the server says.
  await page.click('#btnNovoPedido');
  await tela('telaCatalogo');
  await refrigeranteNoCarrinho();
  foraDoAr = true;
  await page.click('#btnEnviarPedido');
  await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('não responde'));
  const avisoForaDoAr = await textoAviso();
  const removerTravado = await page.$$eval('#listaCarrinho button', (l) => l.length > 0 && l.every((b) => b.disabled));
  const envioLiberado = await page.$eval('#btnEnviarPedido', (e) => !e.disabled);
  await captura('cliente-02-fora-do-ar');

  // Back on the air, the same cart sent again is written and waits for the shop.
  foraDoAr = false;
  await page.click('#btnEnviarPedido');
  await page.waitForFunction(() => document.getElementById('aviso').textContent.includes('aprovação'));
  const avisoAguardando = await textoAviso();
  await captura('cliente-03-aguardando');
  return { avisoPerdido, telaDepoisDaQueda, carrinhoDepoisDaQueda, envioLiberado, removerTravado, avisoAguardando, avisoForaDoAr };
});
