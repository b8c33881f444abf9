// A waiter's order whose kitchen ticket is still being tried when the answer goes out, in a real
// browser at a phone's size: the page says so, the tab says it too and looks again by itself
// until the try ends, then says the kitchen did not get the order (in place of the send's note). The test holds the printer
// until the page showed the first state (its picture is the sign). Arguments: --url,
// --capturas, --chromium, --usuario, --senha, --comanda. Prints one JSON line.
'use strict';
const { executar, argumento } = require('./telefoneMovel.cjs');

executar(async ({ page, captura, texto, tela, noCarrinho }) => {
  const comanda = argumento('comanda');
  await page.goto(argumento('url') + '/', { waitUntil: 'domcontentloaded' });
  await tela('telaLogin');
  await page.type('#usuario', argumento('usuario'));
  await page.type('#senha', argumento('senha'));
  await page.click('#btnEntrar');
  await tela('telaComandas');
  await page.waitForSelector('#gradeComandas[data-carregada="1"] [data-comanda="' + comanda + '"]');
  await page.click('[data-comanda="' + comanda + '"]');
  await tela('telaCatalogo');
  await noCarrinho('LANCHES', 'X-TUDO');
  await page.click('#btnEnviarPedido');
  await page.waitForFunction(() => document.body.dataset.tela === 'telaComanda'
    && document.getElementById('linhasComanda').dataset.carregada === '1'
    && !document.getElementById('impressaoComanda').classList.contains('d-none'));
  const avisoEnvio = await texto('#aviso');
  const tentando = await texto('#impressaoComanda');
  await captura('impressao-01-tentando');
  await page.waitForFunction(() => document.getElementById('impressaoComanda').textContent.includes('não saiu no local'), { timeout: 120000 });
  const falhou = await texto('#impressaoComanda');
  const avisoDepois = await texto('#aviso');
  await captura('impressao-02-falhou');
  return { avisoEnvio, tentando, falhou, avisoDepois };
});
