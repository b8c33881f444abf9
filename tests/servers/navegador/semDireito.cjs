// A staff login without the right to send orders, in a real browser at a phone's size: it is
// told so as soon as it logs in, before any cart, and the send button is not offered.
// Arguments: --url, --capturas, --chromium, --usuario, --senha. Prints one JSON line.
'use strict';
const { executar, argumento } = require('./telefoneMovel.cjs');

executar(async ({ url, page }) => {
  await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('body[data-tela="telaLogin"]');
  await page.type('#usuario', argumento('usuario'));
  await page.type('#senha', argumento('senha'));
  await page.click('#btnEntrar');
  await page.waitForSelector('body[data-tela="telaComandas"]');
  const visivel = (id) => page.$eval(id, (e) => !e.classList.contains('d-none') && e.offsetParent !== null);
  const aviso = await visivel('#avisoEnviar');
  const textoAviso = await page.$eval('#avisoEnviar', (e) => e.textContent.replace(/\s+/g, ' ').trim());
  const botaoEnviar = await page.$eval('#btnEnviarPedido', (e) => !e.classList.contains('d-none'));
  return { aviso, textoAviso, botaoEnviar };
});
