// A tab from order to payment in a real browser at a phone's size: an order sent for tab 21,
// its line moved to produced and delivered on the production monitor, the tab paid in full,
// and a delivery taken and finished on the delivery monitor. Prints one JSON line with the
// alerts each step answered.
'use strict';
const { executar } = require('./telefoneMovel.cjs');

executar(async ({ page, url, captura, clicarTexto, navegarTexto, visivel, texto, entrar }) => {
  await entrar('garcom@loja.com', 'mesa123');

  // The order.
  await navegarTexto('#comandas .card', '#021');
  await visivel('#categorias');
  await clicarTexto('#categorias .col-6', 'LANCHES');
  await clicarTexto('.col-6 .card', 'BAURU');
  await clicarTexto('.card-body[data-preco] a.btn-success', 'Adicionar ao Pedido');
  await page.waitForFunction(() => document.querySelectorAll('#carrinhoitensv .linha-carrinho').length === 1);
  await page.click('form[action="/salvarpedido"] button[type=submit]');
  await page.waitForFunction(() => [...document.querySelectorAll('.alert')].some((e) => e.textContent.includes('Pedido')));
  const salvo = await texto('.alert');

  // Produced, then delivered, from the kitchen's monitor.
  await page.goto(url + '/locais', { waitUntil: 'domcontentloaded' });
  await navegarTexto('a.btn-primary', 'Monitorar COZINHA por Pedidos');
  await visivel('.card');
  const monitor = await texto('.card');
  await captura('11-monitor');
  await navegarTexto('.card button.btn-warning', 'PRODUZIDO');
  const produzido = await texto('.alert');
  await navegarTexto('a.btn-secondary', 'Voltar');
  await page.waitForFunction(() => [...document.querySelectorAll('.card .badge')].some((e) => e.textContent === 'Produzido'));
  const temBotaoProduzido = await page.$$eval('.card button.btn-warning', (l) => l.length > 0);
  await navegarTexto('.card button.btn-success', 'ENTREGUE');
  const entregue = await texto('.alert');
  await navegarTexto('a.btn-secondary', 'Voltar');
  const monitorVazio = await texto('.alert');

  // The whole tab paid: the remainder filled in by a tap, cash, the only register.
  await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
  await navegarTexto('#comandas .card', '#021');
  await visivel('form[action="pagamentoconfirmar"]');
  const corDaLinha = await page.$eval('.bi-check-circle-fill', (e) => getComputedStyle(e).color);
  await clicarTexto('[onclick="receberTudo()"]', 'Valor Restante');
  await page.waitForFunction(() => document.getElementById('valorrecebido').value !== '');
  const valor = await page.$eval('#valorrecebido', (e) => e.value);
  await page.select('select[name=f]', 'DINHEIRO');
  // The customer hands a note of 50: the change calculator shows what goes back, and the notes
  // go with the payment.
  await clicarTexto('.badge', 'Calcular Troco?');
  await clicarTexto('#trococampos button', 'R$50');
  const trocoCalculado = await page.$eval('#valordotroco', (e) => e.value);
  await captura('12-pagamento');
  await Promise.all([page.waitForNavigation(), page.click('form[action="pagamentoconfirmar"] button[type=submit]')]);
  const recebido = await texto('.alert');
  const troco = await texto('#troco');
  await page.goto(url + '/', { waitUntil: 'domcontentloaded' });
  const livreDepois = await page.$$eval('#comandas .card', (l) => l.filter((c) => c.textContent.includes('#021')).map((c) => c.className).join(' '));

  // The delivery: taken, on its way, done.
  await page.goto(url + '/monitorentregas', { waitUntil: 'domcontentloaded' });
  await visivel('.card');
  await captura('13-entregas');
  await navegarTexto('.card button.btn-danger', 'Assumir Entrega');
  const assumida = await texto('.alert');
  await navegarTexto('a.btn-primary', 'Continuar...');
  await page.waitForFunction(() => document.querySelector('.card-header') && document.querySelector('.card-header').textContent.includes('Aguardando'));
  await navegarTexto('.card button.btn-primary', 'Em Trânsito');
  await navegarTexto('a.btn-primary', 'Continuar...');
  await page.waitForFunction(() => document.querySelector('.card-header').textContent.includes('Em Trânsito'));
  await navegarTexto('.card button.btn-success', 'Concluir Entrega');
  const concluida = await texto('.alert');
  await navegarTexto('a.btn-primary', 'Continuar...');
  const cabecalho = await texto('.card-header');
  await captura('14-entrega-concluida');
  return { salvo, monitor, produzido, temBotaoProduzido, entregue, monitorVazio, corDaLinha, valor, trocoCalculado, recebido, troco, livreDepois, assumida, concluida, cabecalho };
});
