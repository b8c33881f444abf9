// The catalogue page of the waiters' phones: which view is shown, the quantity controls, the
// notes and complements of a product, half-and-half choices and the cart, whose hidden form
// lines are sent with the order (four header fields, then six fields per line).
'use strict';

var estadoMovel = { categoria: null, meiominimo: 0, meiomaximo: 0, divisao: null };

function elMovel(id) { return document.getElementById(id); }

function exibirMovel(id, sim) {
  var e = elMovel(id);
  if (e) e.style.display = sim ? 'block' : 'none';
}

function chaveGrupoMovel() {
  var letras = 'abcdefghijklmnopqrstuvwxyz0123456789', s = '';
  var bytes = new Uint8Array(25);
  window.crypto.getRandomValues(bytes);
  for (var i = 0; i < bytes.length; i++) s += letras.charAt(bytes[i] % letras.length);
  return s;
}

// "R$ 1.294,00", as the server writes money.
function dinheiroMovel(v) {
  var centavos = Math.round(Math.abs(v) * 100);
  var inteiro = String(Math.floor(centavos / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return 'R$ ' + (v < 0 && centavos ? '-' : '') + inteiro + ',' + String(centavos % 100).padStart(2, '0');
}

// The price of a product's size, as its card carries it.
function valorDoPreco(preco) {
  var v = elMovel('fiv-' + preco);
  var n = v ? Number(v.dataset.valor) : 0;
  return isFinite(n) ? n : 0;
}
function valorDoComplemento(complemento) {
  var n = typeof obterComplemento === 'function' ? Number(obterComplemento(complemento, 'valor')) : 0;
  return isFinite(n) ? n : 0;
}
// What a pizza of several flavours costs in the cart, as the server prices the order's
// fraction lines: the dearest flavour when the shop counts the highest value (the cart's
// data-meiomaiorvalor), else the mean of the flavours, to the cent.
function valorDaDivisao(escolhidos) {
  var valores = escolhidos.map(valorDoPreco);
  var carrinho = elMovel('carrinho');
  if (carrinho && carrinho.dataset.meiomaiorvalor === '1') return Math.max.apply(null, valores);
  return Math.round(valores.reduce(function (s, v) { return s + v; }, 0) / valores.length * 100) / 100;
}

function atualizarTotalCarrinho() {
  var lista = elMovel('carrinhoitensv');
  if (!lista) return;
  var total = elMovel('totalcarrinho');
  if (!total) {
    total = document.createElement('p');
    total.id = 'totalcarrinho';
    total.className = 'fs-4 text-end';
    lista.parentNode.insertBefore(total, lista.nextSibling);
  }
  var soma = 0;
  lista.querySelectorAll('.linha-carrinho').forEach(function (l) { soma += Number(l.dataset.total) || 0; });
  total.textContent = 'Total do carrinho: ' + dinheiroMovel(soma);
}

function limitarQuantidade(v) {
  var n = parseInt(v, 10);
  if (isNaN(n) || n < 1) return 1;
  return n > 99 ? 99 : n;
}

// The name of a price as its form line carries it, without the marker of extra text.
function nomeDoPreco(preco) {
  var f = elMovel('fi-' + preco);
  var d = f ? f.querySelector('input[name="descricao[]"]') : null;
  return d ? d.value.replace('<nomeextra>', '').trim() : '';
}

function mostrarCategorias(categoria) {
  exibirMovel('cat-' + categoria, false);
  exibirMovel('categorias', true);
  window.scrollTo(0, 0);
}

function ocultarCategorias(categoria, meiominimo, meiomaximo) {
  estadoMovel.categoria = categoria;
  estadoMovel.meiominimo = meiominimo;
  estadoMovel.meiomaximo = meiomaximo;
  exibirMovel('categorias', false);
  exibirMovel('cat-' + categoria, true);
  window.scrollTo(0, 0);
}

// The note and complement boxes of the category, copied into one card with ids of its own.
function copiarMarcadores(raiz, categoria, sufixo) {
  var obs = raiz.querySelector('obs'), fonteObs = elMovel('obs' + categoria);
  if (obs && fonteObs && !obs.dataset.pronto) {
    obs.innerHTML = fonteObs.innerHTML;
    obs.dataset.pronto = '1';
    obs.querySelectorAll('input[type=checkbox]').forEach(function (c) {
      var rotulo = obs.querySelector('label[for="' + c.id + '"]');
      var texto = rotulo ? rotulo.textContent.trim() : '';
      c.id = c.id + '-' + sufixo;
      if (rotulo) rotulo.htmlFor = c.id;
      c.onclick = function () { incluirOBS(texto, c.id); };
    });
  }
  var cpl = raiz.querySelector('complementos'), fonteCpl = elMovel('complemento' + categoria);
  if (cpl && fonteCpl && !cpl.dataset.pronto) {
    cpl.innerHTML = fonteCpl.innerHTML;
    cpl.dataset.pronto = '1';
    cpl.dataset.minimo = fonteCpl.dataset.minimo || '0';
    cpl.dataset.maximo = fonteCpl.dataset.maximo || '0';
    cpl.querySelectorAll('input[type=checkbox]').forEach(function (c) {
      var rotulo = cpl.querySelector('label[for="' + c.id + '"]');
      var complemento = c.id.slice('cplforid'.length, c.id.length - 'cplprecoid'.length);
      c.id = c.id + '-' + sufixo;
      if (rotulo) rotulo.htmlFor = c.id;
      c.onclick = function () { marcarComplemento(complemento, c.id); };
    });
  }
}

function ocultarProdutosCategorias(categoria, item) {
  var f = elMovel(item);
  if (!f) return;
  f.querySelectorAll('.card-body[data-preco]').forEach(function (cartao) {
    copiarMarcadores(cartao, categoria, cartao.dataset.preco);
  });
  exibirMovel('cat-' + categoria, false);
  exibirMovel(item, true);
  window.scrollTo(0, 0);
}

function mostrarProdutosCategorias(categoria, item) {
  exibirMovel(item, false);
  exibirMovel('cat-' + categoria, true);
}

function quantidadeMenos(preco) {
  var q = elMovel('qtdvisual' + preco);
  if (q) q.value = limitarQuantidade(limitarQuantidade(q.value) - 1);
}

function quantidadeMais(preco) {
  var q = elMovel('qtdvisual' + preco);
  if (q) q.value = limitarQuantidade(limitarQuantidade(q.value) + 1);
}

function alterarQuantidade(preco) {
  var q = elMovel('qtdvisual' + preco);
  if (q) q.value = limitarQuantidade(q.value);
}

function recipienteDe(caixa) {
  return caixa.closest('.card-body');
}

function incluirOBS(texto, idCaixa) {
  var c = elMovel(idCaixa);
  if (!c) return;
  var r = recipienteDe(c);
  if (!r) return;
  r.notas = r.notas || [];
  var i = r.notas.indexOf(texto);
  if (c.checked && i < 0) r.notas.push(texto);
  if (!c.checked && i >= 0) r.notas.splice(i, 1);
  var t = r.querySelector('textarea');
  if (t) t.value = r.notas.join(', ');
}

// The complements' limits, with the desktop's complement chooser's words: at most maximo
// (0: no limit), at least minimo before the line goes to the cart.
function limitesComplementos(r) {
  var cpl = r.querySelector('complementos');
  return { minimo: cpl ? Number(cpl.dataset.minimo) || 0 : 0, maximo: cpl ? Number(cpl.dataset.maximo) || 0 : 0,
           opcoes: cpl ? cpl.querySelectorAll('input[type=checkbox]').length : 0 };
}
function avisoNoCartao(r, texto) {
  var a = r.querySelector('.aviso-cartao');
  if (!a) {
    a = document.createElement('div');
    a.className = 'alert alert-warning aviso-cartao';
    a.setAttribute('role', 'alert');
    a.style.whiteSpace = 'pre-line';
    r.insertBefore(a, r.firstChild);
  }
  a.textContent = texto;
  a.classList.toggle('d-none', !texto);
  if (texto) a.scrollIntoView({ block: 'center' });
}

function marcarComplemento(complemento, idCaixa) {
  var c = elMovel(idCaixa);
  if (!c) return;
  var r = recipienteDe(c);
  if (!r) return;
  r.complementos = r.complementos || [];
  var limites = limitesComplementos(r);
  if (c.checked && limites.maximo > 0 && r.complementos.length + 1 > limites.maximo) {
    c.checked = false;
    return avisoNoCartao(r, 'Você pode escolher no máximo ' + limites.maximo + ' opções...');
  }
  avisoNoCartao(r, '');
  var i = r.complementos.indexOf(complemento);
  if (c.checked && i < 0) r.complementos.push(complemento);
  if (!c.checked && i >= 0) r.complementos.splice(i, 1);
}

function limparRecipiente(r) {
  r.notas = [];
  r.complementos = [];
  r.querySelectorAll('input[type=checkbox]').forEach(function (c) { c.checked = false; });
  var t = r.querySelector('textarea');
  if (t) t.value = '';
}

function definirCampo(raiz, nome, valor) {
  var c = raiz.querySelector('input[name="' + nome + '"]');
  if (!c) return;
  c.value = valor;
  c.setAttribute('value', valor); // kept with the cart's markup across a reload
}

// A form line of a price; the ids of the template are not repeated in the cart.
function linhaDoPreco(preco, quantidade, descricao, grupo) {
  var tpl = elMovel('fi-' + preco);
  var d = document.createElement('div');
  d.innerHTML = tpl ? tpl.innerHTML : '';
  d.querySelectorAll('[id]').forEach(function (e) { e.removeAttribute('id'); });
  definirCampo(d, 'quantidade[]', quantidade);
  definirCampo(d, 'descricao[]', descricao);
  definirCampo(d, 'agrupamento[]', grupo);
  return d;
}

function linhasDosComplementos(lista, quantidade, grupo, destino) {
  lista.forEach(function (complemento) {
    var d = document.createElement('div');
    d.innerHTML = obterComplemento(complemento, '1');
    d.querySelectorAll('[id]').forEach(function (e) { e.removeAttribute('id'); });
    definirCampo(d, 'quantidade[]', quantidade);
    definirCampo(d, 'agrupamento[]', grupo);
    destino.appendChild(d);
  });
}

// The line the waiter sees in the cart: the product, its complements with their prices and
// the line's total (valor: the product's unit price, before complements).
function linhaVisivel(preco, texto, lista, ocultas, valor, quantidade) {
  var v = document.createElement('div');
  v.className = 'linha-carrinho';
  var unitario = lista.reduce(function (s, c) { return s + valorDoComplemento(c); }, valor);
  v.dataset.total = String(Math.round(unitario * quantidade * 100) / 100);
  var tpl = elMovel('fiv-' + preco);
  v.innerHTML = tpl ? tpl.innerHTML : '';
  var a = v.querySelector('a');
  if (a) {
    a.textContent = '';
    a.appendChild(document.createTextNode(texto + ' '));
    // The badge shows the unit's price: a half-and-half's, not its first flavour's.
    var preco0 = tpl ? tpl.querySelector('.badge') : null;
    if (preco0) {
      var etiqueta = preco0.cloneNode(true);
      etiqueta.textContent = dinheiroMovel(valor);
      a.appendChild(etiqueta);
    }
    lista.forEach(function (complemento) {
      var s = document.createElement('span');
      s.innerHTML = ' ' + obterComplemento(complemento, '0');
      a.appendChild(s);
    });
  }
  var totalLinha = document.createElement('strong');
  totalLinha.className = 'ms-2 text-nowrap';
  totalLinha.textContent = dinheiroMovel(Number(v.dataset.total));
  v.appendChild(totalLinha);
  var remover = document.createElement('button');
  remover.type = 'button';
  remover.className = 'btn btn-outline-danger btn-sm ms-2';
  remover.textContent = 'Remover';
  v.appendChild(remover);
  ligarLinhaCarrinho(v, ocultas);
}

// Each form line of a cart line carries the cart line's own id (the sixth field of a line),
// made when it went into the cart: the server knows the line by it whatever else is removed.
function marcarLinhaCarrinho(ocultas) {
  var id = chaveGrupoMovel();
  Array.prototype.forEach.call(ocultas.children, function (linha) {
    var c = document.createElement('input');
    c.type = 'hidden';
    c.name = 'linhaid[]';
    c.setAttribute('value', id);
    linha.appendChild(c);
  });
}

// A cart line on the page: its visible row, the hidden fields it posts, and its "Remover".
function ligarLinhaCarrinho(v, ocultas) {
  ocultas.classList.add('linha-oculta');
  var remover = v.querySelector('button');
  if (remover) remover.disabled = !!estadoMovel.incerto;
  if (remover) remover.onclick = function () {
    if (estadoMovel.incerto) return;
    ocultas.remove();
    v.remove();
    atualizarTotalCarrinho();
    guardarCarrinho();
  };
  elMovel('carrinhoitensv').appendChild(v);
  atualizarTotalCarrinho();
  guardarCarrinho();
}

// The cart survives a reload of the page and a lost answer: kept in the tab of the browser by
// tab number, with the order's token, so that sending it again writes it once.
function chaveCarrinho() {
  var c = elMovel('comandanumero');
  return 'velmora.carrinho.' + (c ? c.value : '');
}
function guardarCarrinho() {
  var f = elMovel('formpedido');
  if (!f || estadoMovel.restaurando) return;
  var linhas = [];
  var visiveis = elMovel('carrinhoitensv').querySelectorAll('.linha-carrinho');
  var ocultas = elMovel('carrinhoitens').querySelectorAll('.linha-oculta');
  for (var i = 0; i < visiveis.length && i < ocultas.length; ++i)
    linhas.push({ v: visiveis[i].innerHTML, total: visiveis[i].dataset.total, o: ocultas[i].innerHTML });
  var token = f.querySelector('input[name="pedidotoken"]');
  try {
    if (linhas.length)
      sessionStorage.setItem(chaveCarrinho(), JSON.stringify({ token: token ? token.value : '', incerto: !!estadoMovel.incerto, linhas: linhas }));
    else sessionStorage.removeItem(chaveCarrinho());
  } catch (e) { /* a full storage keeps the page's cart only */ }
}
function restaurarCarrinho() {
  var f = elMovel('formpedido');
  if (!f) return;
  var guardado = null;
  try { guardado = JSON.parse(sessionStorage.getItem(chaveCarrinho()) || 'null'); } catch (e) { guardado = null; }
  if (!guardado || !guardado.linhas || !guardado.linhas.length) return;
  var token = f.querySelector('input[name="pedidotoken"]');
  if (token && guardado.token) token.value = guardado.token;
  estadoMovel.incerto = !!guardado.incerto;
  estadoMovel.restaurando = true;
  guardado.linhas.forEach(function (l) {
    var o = document.createElement('div');
    o.innerHTML = l.o;
    elMovel('carrinhoitens').appendChild(o);
    var v = document.createElement('div');
    v.className = 'linha-carrinho';
    v.dataset.total = l.total;
    v.innerHTML = l.v;
    ligarLinhaCarrinho(v, o);
  });
  estadoMovel.restaurando = false;
  // The last send of this cart was never confirmed: the server is asked first.
  if (estadoMovel.incerto) conferirChegadaPedido(f);
}

function avisoEnvio(f, texto) {
  var a = elMovel('avisoenvio');
  if (!a) {
    a = document.createElement('div');
    a.id = 'avisoenvio';
    a.className = 'alert alert-warning';
    a.setAttribute('role', 'alert');
    f.insertBefore(a, f.firstChild);
  }
  a.textContent = texto;
  a.scrollIntoView({ block: 'center' });
}

// The cart whose send was not confirmed cannot be changed until the server says whether that
// send arrived: a line removed or added meanwhile would not match what the tab already holds.
function travarCarrinho(sim) {
  estadoMovel.incerto = sim;
  elMovel('carrinhoitensv').querySelectorAll('.linha-carrinho button').forEach(function (b) { b.disabled = sim; });
  guardarCarrinho();
}
function carrinhoTravado() {
  if (!estadoMovel.incerto) return false;
  var f = elMovel('formpedido');
  if (f) avisoEnvio(f, 'O último envio deste carrinho não foi confirmado: antes de mudar o carrinho, envie de novo ou espere o servidor '
    + 'responder se o pedido chegou.');
  return true;
}

// Asks the server whether the order of this cart's token arrived. Arrived: the cart is
// forgotten and the tab is shown as it is now. Being written: asked again. Not arrived: the cart
// can be changed again, under a new token (the old one is closed). No answer: the cart stays as
// it is, to be sent again.
function novoTokenPedido() {
  var b = new Uint8Array(16);
  crypto.getRandomValues(b);
  return Array.prototype.map.call(b, function (x) { return ('0' + x.toString(16)).slice(-2); }).join('');
}
function conferirChegadaPedido(f) {
  var token = f.querySelector('input[name="pedidotoken"]');
  return fetch('/pedidochegou?pedidotoken=' + encodeURIComponent(token ? token.value : ''), { cache: 'no-store', credentials: 'same-origin' })
    .then(function (r) { return r.json(); })
    .then(function (d) {
      if (d && d.chegou) {
        estadoMovel.incerto = false;
        sessionStorage.removeItem(chaveCarrinho());
        sessionStorage.setItem('velmora.aviso', 'A conexão com o servidor caiu antes da resposta, mas o pedido chegou: a comanda ' + d.comanda
          + ' está abaixo como ficou.');
        window.location.replace('/pagamento?id=' + encodeURIComponent(d.venda) + '&t=' + Date.now());
        return;
      }
      if (!d || d.erro) throw new Error('sem resposta');
      if (d.escrevendo) {
        // Received and still being written: the cart stays as sent until the write ends.
        travarCarrinho(true);
        avisoEnvio(f, 'O pedido chegou ao servidor e ainda está sendo gravado: o carrinho fica como está até a gravação terminar.');
        setTimeout(function () { conferirChegadaPedido(f); }, 2000);
        return;
      }
      // Not arrived: that send can no longer be written, so the cart goes on under a new token.
      if (token) token.value = novoTokenPedido();
      travarCarrinho(false);
      avisoEnvio(f, 'A conexão com o servidor caiu antes da resposta e o pedido não chegou. O carrinho foi mantido; confira e envie de novo.');
    })
    .catch(function () {
      travarCarrinho(true);
      avisoEnvio(f, 'O servidor não responde: o pedido não foi confirmado. Verifique a rede ou se o Velmora está aberto. O carrinho foi '
        + 'mantido e só pode mudar depois que o servidor disser se o pedido chegou; envie de novo, o mesmo pedido não é gravado duas vezes.');
    });
}

// A word left by the page before (the order that arrived after a cut answer), shown once.
function mostrarAvisoGuardado() {
  var texto = null;
  try { texto = sessionStorage.getItem('velmora.aviso'); sessionStorage.removeItem('velmora.aviso'); } catch (e) { texto = null; }
  if (!texto) return;
  var a = document.createElement('div');
  a.id = 'avisochegou';
  a.className = 'alert alert-warning';
  a.setAttribute('role', 'alert');
  a.textContent = texto;
  var alvo = document.querySelector('.container') || document.body;
  alvo.insertBefore(a, alvo.firstChild);
}

// The order goes out from the page itself: a lost answer is said in the system's words and
// the cart stays; the answer's page replaces this one without a form to send again on reload.
function enviarPedidoMovel(ev) {
  var f = ev.target;
  ev.preventDefault();
  var botao = f.querySelector('button[type=submit]');
  if (botao) botao.disabled = true;
  var aviso = elMovel('avisoenvio');
  if (aviso) aviso.remove();
  var corpo = new URLSearchParams(new FormData(f)).toString();
  fetch(f.action, { method: 'POST', body: corpo, credentials: 'same-origin',
                    headers: { 'Content-Type': 'application/x-www-form-urlencoded' } })
    .then(function (r) { return r.text(); })
    .then(function (html) {
      // Stored, whether or not the kitchen's print went out: the cart sent is forgotten.
      if (html.indexOf('id="pedidogravado"') >= 0) sessionStorage.removeItem(chaveCarrinho());
      document.open();
      document.write(html);
      document.close();
    })
    .catch(function () {
      // A browser reports a server off the air and an answer cut on its way back alike: the
      // server is asked whether the order arrived before the cart may change.
      travarCarrinho(true);
      return conferirChegadaPedido(f).then(function () { if (botao) botao.disabled = false; });
    });
}

function iniciarCarrinhoMovel() {
  mostrarAvisoGuardado();
  var f = elMovel('formpedido');
  if (!f) return;
  f.addEventListener('submit', enviarPedidoMovel);
  restaurarCarrinho();
}
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', iniciarCarrinhoMovel);
else iniciarCarrinhoMovel();

function incluirCarrinho(item, preco) {
  var f = elMovel(item);
  var r = f ? f.querySelector('.card-body[data-preco="' + CSS.escape(preco) + '"]') : null;
  if (!r || carrinhoTravado()) return;
  var q = elMovel('qtdvisual' + preco);
  var quantidade = limitarQuantidade(q ? q.value : 1);
  var t = r.querySelector('textarea');
  var nota = t ? t.value.trim() : '';
  var extra = nota ? ' (' + nota + ')' : '';
  var grupo = chaveGrupoMovel();
  var lista = (r.complementos || []).slice();
  var limites = limitesComplementos(r);
  if (limites.minimo > 0 && limites.opcoes > 0 && lista.length < limites.minimo)
    return avisoNoCartao(r, 'Ainda falta escolher algumas opções:\n *** Complementos *** \nMínimo: #' + limites.minimo);
  avisoNoCartao(r, '');
  var ocultas = document.createElement('div');
  ocultas.appendChild(linhaDoPreco(preco, quantidade, nomeDoPreco(preco) + extra, grupo));
  linhasDosComplementos(lista, quantidade, grupo, ocultas);
  marcarLinhaCarrinho(ocultas);
  elMovel('carrinhoitens').appendChild(ocultas);
  linhaVisivel(preco, quantidade + 'x ' + nomeDoPreco(preco) + extra, lista, ocultas, valorDoPreco(preco), quantidade);
  limparRecipiente(r);
  if (q) q.value = 1;
  exibirMovel(item, false);
  exibirMovel('categorias', true);
}

function idEscolha(d) { return 'divisaocategoria' + d.categoria + d.nomePreco; }

function desenharDivisao() {
  var d = estadoMovel.divisao;
  if (!d) return;
  var msg = elMovel('divisaomsg' + d.categoria + d.nomePreco);
  if (!msg) return;
  msg.textContent = '';
  d.escolhidos.forEach(function (preco, i) {
    var b = document.createElement('button');
    b.type = 'button';
    b.className = 'btn btn-outline-dark';
    b.textContent = '1/' + d.escolhidos.length + ' ' + nomeDoPreco(preco) + '  ✕';
    b.onclick = function () {
      d.escolhidos.splice(i, 1);
      desenharDivisao();
    };
    msg.appendChild(b);
  });
  if (d.aviso) {
    var a = document.createElement('div');
    a.className = 'alert alert-warning';
    a.setAttribute('role', 'alert');
    a.textContent = d.aviso;
    msg.appendChild(a);
  }
}

function mostrarDivisao(categoria, item, preco, nomePreco) {
  var minimo = Math.max(estadoMovel.meiominimo, 1);
  estadoMovel.divisao = {
    categoria: categoria, item: item, nomePreco: nomePreco, escolhidos: [preco], aviso: '',
    minimo: minimo, maximo: Math.max(estadoMovel.meiomaximo, minimo)
  };
  var escolha = elMovel(idEscolha(estadoMovel.divisao));
  if (!escolha) return;
  copiarMarcadores(escolha.querySelector('.card-body'), categoria, 'divisao');
  exibirMovel(item, false);
  exibirMovel(escolha.id, true);
  desenharDivisao();
  window.scrollTo(0, 0);
}

function voltarDaDivisao(categoria, escolha) {
  var d = estadoMovel.divisao;
  exibirMovel(escolha, false);
  if (d) exibirMovel(d.item, true);
  else exibirMovel('cat-' + categoria, true);
  estadoMovel.divisao = null;
}

function incluirDivisao(categoria, preco, nomePreco) {
  var d = estadoMovel.divisao;
  if (!d || d.categoria !== categoria || d.nomePreco !== nomePreco) return;
  d.aviso = '';
  if (d.escolhidos.length >= d.maximo) d.aviso = 'Escolha no máximo ' + d.maximo + ' sabores.';
  else d.escolhidos.push(preco);
  desenharDivisao();
}

function incluirTodaDivisao(escolha) {
  var d = estadoMovel.divisao;
  if (!d || carrinhoTravado()) return;
  var n = d.escolhidos.length;
  if (n < d.minimo) {
    d.aviso = 'Escolha pelo menos ' + d.minimo + ' sabores.';
    desenharDivisao();
    return;
  }
  var r = elMovel(escolha).querySelector('.card-body');
  var nota = (r.notas || []).join(', ');
  var extra = nota ? ' (' + nota + ')' : '';
  var grupo = chaveGrupoMovel();
  var fracao = (Math.round(1000 / n) / 1000).toFixed(3);
  var ocultas = document.createElement('div');
  var nomes = [];
  d.escolhidos.forEach(function (preco) {
    var nome = '1/' + n + ' ' + nomeDoPreco(preco);
    nomes.push(nome);
    ocultas.appendChild(linhaDoPreco(preco, fracao, nome + extra, grupo));
  });
  var lista = (r.complementos || []).slice();
  linhasDosComplementos(lista, 1, grupo, ocultas);
  marcarLinhaCarrinho(ocultas);
  elMovel('carrinhoitens').appendChild(ocultas);
  linhaVisivel(d.escolhidos[0], '1x ' + nomes.join(' + ') + extra, lista, ocultas, valorDaDivisao(d.escolhidos), 1);
  limparRecipiente(r);
  exibirMovel(escolha, false);
  exibirMovel('categorias', true);
  estadoMovel.divisao = null;
  window.location.hash = '#carrinho';
}
