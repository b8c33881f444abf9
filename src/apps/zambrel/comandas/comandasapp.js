// The order-tab web app: login, the tab grid, the catalogue with complements and halves, the
// cart, posting the order and the tab's lines. It talks only to the server that served it.
'use strict';

// The environments the server's start script picks from (/utils_servidor.js).
var AMBIENTES = [{ nome: 'local', base: '' }];
var AMBIENTE = AMBIENTES[0];
var USUARIO_ID = '';

const estado = {
  perfil: 'publico', token: '', pessoaId: '', pessoaNome: '', permissoes: {},
  comanda: 0, comercioId: '',
  categorias: [], itens: [], precos: [], complementos: [],
  categoriaAtual: '', itemAtual: null, carrinho: [],
  // The cart's token (16 hexadecimal digits) that begins each of its line ids, made with its
  // first line; incerto: its last send was not confirmed, and the cart cannot change until the
  // server says whether it arrived.
  pedidoToken: '', incerto: false,
  leituraLinhas: 0, // the tab's latest reading: an older one that ends later changes nothing
};

function valor(doc, nome) {
  const f = (doc.document ? doc.document.fields : doc)[nome];
  if (!f) return undefined;
  if ('stringValue' in f) return f.stringValue;
  if ('integerValue' in f) return Number(f.integerValue);
  if ('doubleValue' in f) return Number(f.doubleValue);
  if ('timestampValue' in f) return f.timestampValue;
  return undefined;
}
// "R$ 1.294,00", as the desktop writes money.
// A quantity as the shop writes it: decimal comma, no trailing zeros (0,5 for a half).
function quantidadeTexto(q) { return (Math.round(q * 1000) / 1000).toLocaleString('pt-BR', { maximumFractionDigits: 3 }); }
function dinheiro(v) {
  const centavos = Math.round(Math.abs(v) * 100);
  const inteiro = String(Math.floor(centavos / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return 'R$ ' + (v < 0 && centavos ? '-' : '') + inteiro + ',' + String(centavos % 100).padStart(2, '0');
}
function novoId() {
  const b = new Uint8Array(16);
  crypto.getRandomValues(b);
  return Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
}
function el(tag, classe, texto) {
  const e = document.createElement(tag);
  if (classe) e.className = classe;
  if (texto !== undefined) e.textContent = texto;
  return e;
}
function $(id) { return document.getElementById(id); }

function aviso(texto, tipo) {
  const a = $('aviso');
  a.className = 'alert m-2 alert-' + (tipo || 'danger') + (texto ? '' : ' d-none');
  a.textContent = texto || '';
  a.style.whiteSpace = 'pre-line'; // the desktop's messages break their lines
}
function mostrar(tela) {
  document.querySelectorAll('.tela').forEach((s) => s.classList.toggle('d-none', s.id !== tela));
  document.body.dataset.tela = tela;
  window.scrollTo(0, 0);
}

class SessaoExpirada extends Error {}
// The request left, but no answer came back (the browser's own text is English).
class ConexaoPerdida extends Error {}

// What a 401 does: the app goes back to its login (the administrator's pages set their own).
var aoExpirarSessao = () => sair();

async function api(caminho, corpo) {
  const opcoes = { headers: {} };
  if (estado.token) opcoes.headers.Authorization = 'Bearer ' + estado.token;
  if (corpo !== undefined) {
    opcoes.method = 'POST';
    opcoes.headers['Content-Type'] = 'application/json';
    opcoes.body = JSON.stringify(corpo);
  }
  let r, texto;
  try {
    r = await fetch(AMBIENTE.base + caminho, opcoes);
    texto = await r.text();
  } catch (e) {
    throw new ConexaoPerdida('a conexão com o servidor foi perdida');
  }
  let dados = null;
  try { dados = texto ? JSON.parse(texto) : null; } catch (e) { dados = null; }
  if (r.status === 401) {
    aoExpirarSessao();
    aviso((dados && dados.mensagem) || 'Sessão expirada. Faça o login novamente.', 'warning');
    throw new SessaoExpirada();
  }
  if (!r.ok) throw new Error((dados && dados.mensagem) || ('Erro ' + r.status + ' no servidor.'));
  return dados;
}
async function tabela(nome, parametros) {
  const q = new URLSearchParams(parametros || {}).toString();
  return (await api('/tbl_' + nome + (q ? '?' + q : ''))) || [];
}

// Login ---------------------------------------------------------------------------------
let modoQr = false;
function alternarQr(ligado) {
  modoQr = ligado;
  $('camposPessoa').classList.toggle('d-none', ligado);
  $('camposQr').classList.toggle('d-none', !ligado);
  $('rotuloSenha').textContent = ligado ? 'Código da mesa (vem no QR Code)' : 'Senha';
  $('btnModoQr').textContent = ligado ? 'Entrar com usuário e senha' : 'Estou na mesa (QR Code)';
}

async function entrar(ev) {
  ev.preventDefault();
  aviso('');
  const corpo = modoQr
    ? { usuario: 'qrcode', senha: $('senha').value.trim(), comanda: $('comandaQr').value.trim() }
    : { usuario: $('usuario').value.trim(), senha: $('senha').value };
  if (!modoQr && (!corpo.usuario || !corpo.senha)) return aviso('Informe o usuário e a senha.');
  if (modoQr && (!corpo.comanda || !corpo.senha))
    return aviso('Leia o QR Code da sua mesa com a câmera do celular.');
  $('btnEntrar').disabled = true;
  try {
    let r;
    try {
      r = await fetch('/set_login', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corpo) });
    } catch (e) {
      throw new ConexaoPerdida('a conexão com o servidor foi perdida');
    }
    const d = await r.json().catch(() => null);
    if (!d || d.codigo !== 'login_efetuado') return aviso((d && d.mensagem) || 'Não foi possível entrar.');
    estado.perfil = d.perfil;
    estado.token = d.token;
    estado.pessoaId = d.pessoa.id.stringValue;
    estado.pessoaNome = d.pessoa.nome.stringValue;
    estado.permissoes = d.permissoes || {};
    sessionStorage.setItem('comandas.login', JSON.stringify({ perfil: d.perfil, token: d.token, pessoaId: estado.pessoaId, pessoaNome: estado.pessoaNome, permissoes: estado.permissoes }));
    $('senha').value = '';
    await depoisDoLogin(modoQr ? Number(corpo.comanda) : 0);
  } catch (e) {
    if (!(e instanceof SessaoExpirada)) aviso('Falha de comunicação com o servidor: ' + e.message + '.');
  } finally {
    $('btnEntrar').disabled = false;
  }
}

// The table's tab and code a QR code opened the page with: "Sair" logs the table in again.
const enderecoPagina = new URLSearchParams(location.search);
const comandaQr = enderecoPagina.get('comanda');
const codigoQr = enderecoPagina.get('codigo');

function sair() {
  estado.token = '';
  estado.perfil = 'publico';
  esvaziarCarrinho();
  sessionStorage.removeItem('comandas.login');
  $('avisoEnviar').classList.add('d-none');
  $('usuarioNome').textContent = '';
  $('btnSair').classList.add('d-none');
  mostrar('telaLogin');
  if (comandaQr && codigoQr) $('formLogin').requestSubmit();
}

function equipe() { return estado.perfil === 'admin' || estado.perfil === 'funcionario'; }
// Staff sends orders only with the right (the server checks it again); customers and tables
// send their own.
function podeEnviarPedido() { return !equipe() || estado.perfil === 'admin' || estado.permissoes['Enviar Pedido do Móvel'] === true; }
function avisoSemDireitoDeEnviar() {
  const a = $('avisoEnviar');
  a.classList.toggle('d-none', podeEnviarPedido());
  $('btnEnviarPedido').classList.toggle('d-none', !podeEnviarPedido());
}

async function depoisDoLogin(comandaQr) {
  $('usuarioNome').textContent = estado.pessoaNome;
  avisoSemDireitoDeEnviar();
  $('btnSair').classList.remove('d-none');
  await carregarCatalogo();
  if (estado.perfil === 'qrcode') return abrirComanda(comandaQr || parseInt(estado.pessoaId.replace('qrcode', ''), 10));
  if (equipe()) return abrirGrade();
  return abrirComanda(0); // a customer's own order, without a tab
}

// Tab grid -----------------------------------------------------------------------------
async function abrirGrade() {
  mostrar('telaComandas');
  const grade = $('gradeComandas');
  grade.dataset.carregada = '0';
  grade.replaceChildren();
  try {
    const [cartoes, vendas] = await Promise.all([tabela('comandas'), tabela('comercios', { perfil: estado.perfil, pid: estado.pessoaId })]);
    const ocupadas = new Set(vendas.map((v) => valor(v, 'comanda')).filter((n) => n > 0));
    let numeros = cartoes.map((c) => valor(c, 'numero')).filter((n) => n > 0);
    if (!numeros.length) numeros = Array.from({ length: 30 }, (_, i) => i + 1);
    numeros = Array.from(new Set(numeros.concat(Array.from(ocupadas)))).sort((a, b) => a - b);
    for (const n of numeros) {
      const b = el('button', 'btn ' + (ocupadas.has(n) ? 'btn-warning' : 'btn-outline-primary'), String(n));
      b.type = 'button';
      b.dataset.comanda = String(n);
      b.addEventListener('click', () => abrirComanda(n));
      grade.appendChild(b);
    }
    grade.dataset.carregada = '1';
  } catch (e) {
    if (!(e instanceof SessaoExpirada)) aviso('Não foi possível carregar as comandas: ' + e.message);
  }
}

// The open sale of the tab (staff and tables), or the customer's own open order.
async function vendaAberta() {
  if (estado.comanda > 0 && equipe()) {
    const vendas = await tabela('comercios', { perfil: estado.perfil, pid: estado.pessoaId });
    const v = vendas.find((x) => valor(x, 'comanda') === estado.comanda);
    return v ? valor(v, 'id') : '';
  }
  if (estado.perfil === 'cliente' || estado.perfil === 'qrcode') {
    // The customer's open sale, or the table's tab as the shop accepted its orders into it.
    const vendas = await tabela('comercios', { perfil: estado.perfil, pid: estado.pessoaId });
    const v = vendas.find((x) => valor(x, 'status') === 0);
    return v ? valor(v, 'id') : '';
  }
  return estado.comercioId;
}

async function abrirComanda(n) {
  estado.comanda = n;
  esvaziarCarrinho();
  estado.comercioId = '';
  atualizarBotaoCarrinho();
  $('tituloComanda').textContent = n > 0 ? 'Comanda ' + n : 'Meu pedido';
  try {
    estado.comercioId = await vendaAberta();
  } catch (e) {
    if (e instanceof SessaoExpirada) return;
  }
  mostrarCategorias();
  // Staff go back to the tab grid from a tab; a customer has only its own.
  $('btnVoltarGrade').classList.toggle('d-none', !equipe());
  mostrar('telaCatalogo');
}

// Catalogue ----------------------------------------------------------------------------
async function carregarCatalogo() {
  const [categorias, itens, precos, complementos] = await Promise.all([
    tabela('categorias'), tabela('itens'), tabela('itensprecos'), tabela('complementos')]);
  estado.categorias = categorias;
  estado.itens = itens;
  estado.precos = precos;
  estado.complementos = complementos;
}
function precosDoItem(itemId) { return estado.precos.filter((p) => valor(p, 'itemid') === itemId); }
function itemDoPreco(precoId) {
  const p = estado.precos.find((x) => valor(x, 'id') === precoId);
  return p ? estado.itens.find((i) => valor(i, 'id') === valor(p, 'itemid')) : undefined;
}
function categoria(id) { return estado.categorias.find((c) => valor(c, 'id') === id); }
// Products are the items of kind 0 with a price; complements (kind 1) are sold only with them.
function produtos(categoriaId) {
  return estado.itens.filter((i) => valor(i, 'categoriaid') === categoriaId && valor(i, 'tipo') !== 1 && precosDoItem(valor(i, 'id')).length);
}

function mostrarCategorias() {
  const lista = $('listaCategorias');
  lista.replaceChildren();
  const comProdutos = estado.categorias.filter((c) => produtos(valor(c, 'id')).length);
  comProdutos.sort((a, b) => (valor(a, 'ordem') || 0) - (valor(b, 'ordem') || 0) || String(valor(a, 'nome')).localeCompare(valor(b, 'nome')));
  for (const c of comProdutos) {
    const id = valor(c, 'id');
    const b = el('button', 'btn btn-sm btn-outline-primary', valor(c, 'nome'));
    b.type = 'button';
    b.dataset.categoria = id;
    b.addEventListener('click', () => mostrarItens(id));
    lista.appendChild(b);
  }
  if (comProdutos.length) mostrarItens(estado.categoriaAtual && categoria(estado.categoriaAtual) ? estado.categoriaAtual : valor(comProdutos[0], 'id'));
  else $('listaItens').replaceChildren(el('p', 'text-muted', 'Nenhum produto disponível.'));
}

function mostrarItens(categoriaId) {
  estado.categoriaAtual = categoriaId;
  document.querySelectorAll('#listaCategorias .btn').forEach((b) => {
    b.classList.toggle('btn-primary', b.dataset.categoria === categoriaId);
    b.classList.toggle('btn-outline-primary', b.dataset.categoria !== categoriaId);
  });
  const lista = $('listaItens');
  lista.replaceChildren();
  for (const item of produtos(categoriaId)) {
    const menor = Math.min(...precosDoItem(valor(item, 'id')).map((p) => valor(p, 'venda') || 0));
    const b = el('button', 'list-group-item list-group-item-action d-flex justify-content-between');
    b.type = 'button';
    b.dataset.item = valor(item, 'id');
    b.append(el('span', '', valor(item, 'nome')), el('span', 'fw-bold', dinheiro(menor)));
    b.addEventListener('click', () => abrirItem(item));
    lista.appendChild(b);
  }
}

// Item: price, halves and complements --------------------------------------------------
function complementosDoPreco(precoId, categoriaId) {
  // Options of the product's category, and of the groups offered to this price.
  const grupos = new Set([categoriaId]);
  estado.complementos.forEach((c) => { if (valor(c, 'produtoprecoid') === precoId) grupos.add(valor(c, 'categoriaid')); });
  return estado.complementos.filter((c) => grupos.has(valor(c, 'categoriaid')) && valor(c, 'precoid')).map((c) => {
    const preco = estado.precos.find((p) => valor(p, 'id') === valor(c, 'precoid'));
    const item = itemDoPreco(valor(c, 'precoid'));
    const novo = valor(c, 'preconovo') || 0;
    return {
      id: valor(c, 'id'), precoid: valor(c, 'precoid'), grupo: valor(c, 'categoriaid'),
      descricao: valor(c, 'nomenovo') || (item ? valor(item, 'nome') : '') || (preco ? valor(preco, 'nome') : ''),
      unitario: novo > 0 ? novo : (preco ? valor(preco, 'venda') || 0 : 0),
    };
  }).filter((c) => c.descricao);
}

function abrirItem(item) {
  const precos = precosDoItem(valor(item, 'id'));
  const cat = categoria(valor(item, 'categoriaid'));
  const maxMeios = cat ? valor(cat, 'meiomaximo') || 0 : 0;
  estado.itemAtual = { item, precos, precoId: valor(precos[0], 'id'), meios: [valor(item, 'id')], maxMeios, complementos: new Set() };
  $('nomeItem').textContent = valor(item, 'nome');
  $('quantidade').value = '1';

  const escolha = $('escolhaPreco');
  escolha.replaceChildren();
  if (precos.length > 1) {
    for (const p of precos) {
      const id = 'preco-' + valor(p, 'id');
      const linha = el('div', 'form-check');
      const r = el('input', 'form-check-input');
      r.type = 'radio'; r.name = 'preco'; r.id = id; r.checked = valor(p, 'id') === estado.itemAtual.precoId;
      r.addEventListener('change', () => { estado.itemAtual.precoId = valor(p, 'id'); estado.itemAtual.complementos.clear(); montarComplementos(); atualizarPrecoItem(); });
      const l = el('label', 'form-check-label', (valor(p, 'nome') || valor(item, 'nome')) + ' — ' + dinheiro(valor(p, 'venda') || 0));
      l.htmlFor = id;
      linha.append(r, l);
      escolha.appendChild(linha);
    }
  }

  $('escolhaMeios').classList.toggle('d-none', maxMeios < 2);
  if (maxMeios >= 2) {
    $('tituloMeios').textContent = (cat && valor(cat, 'meionome')) || ('Sabores (até ' + maxMeios + ')');
    const lista = $('listaMeios');
    lista.replaceChildren();
    for (const outro of produtos(valor(item, 'categoriaid'))) {
      const id = valor(outro, 'id');
      const rotulo = el('label', 'list-group-item');
      const c = el('input', 'form-check-input me-2');
      c.type = 'checkbox'; c.dataset.meio = id; c.checked = id === valor(item, 'id');
      c.addEventListener('change', () => {
        const m = estado.itemAtual.meios;
        if (c.checked) {
          if (m.length >= maxMeios) { c.checked = false; return aviso('Escolha no máximo ' + maxMeios + ' sabores.', 'warning'); }
          m.push(id);
        } else if (m.length > 1) m.splice(m.indexOf(id), 1);
        else c.checked = true;
        atualizarPrecoItem();
      });
      rotulo.append(c, document.createTextNode(valor(outro, 'nome')));
      lista.appendChild(rotulo);
    }
  }
  montarComplementos();
  atualizarPrecoItem();
  mostrar('telaItem');
}

function montarComplementos() {
  const a = estado.itemAtual;
  const opcoes = complementosDoPreco(a.precoId, valor(a.item, 'categoriaid'));
  $('escolhaComplementos').classList.toggle('d-none', !opcoes.length);
  const lista = $('listaComplementos');
  lista.replaceChildren();
  for (const o of opcoes) {
    const rotulo = el('label', 'list-group-item d-flex justify-content-between');
    const esquerda = el('span');
    const c = el('input', 'form-check-input me-2');
    c.type = 'checkbox'; c.dataset.complemento = o.id; c.checked = a.complementos.has(o.id);
    c.addEventListener('change', () => {
      if (c.checked) {
        const g = grupoComplemento(o.grupo);
        if (g.maximo > 0 && escolhidosNoGrupo(o.grupo) + 1 > g.maximo) {
          c.checked = false;
          return aviso(mensagemMaximo(g), 'warning');
        }
        a.complementos.add(o.id);
      } else a.complementos.delete(o.id);
      atualizarPrecoItem();
    });
    esquerda.append(c, document.createTextNode(o.descricao));
    rotulo.append(esquerda, el('small', '', '+ ' + dinheiro(o.unitario)));
    lista.appendChild(rotulo);
  }
  a.opcoes = opcoes;
}

// The complement groups' limits, held as the desktop's complement chooser holds them and with
// its words: at most maximo options of a group (0: no limit), at least minimo of a group that
// offers any, checked in the groups' order.
function grupoComplemento(id) {
  const c = categoria(id);
  return {
    id, nome: c ? valor(c, 'nome') || '' : '', descricao: c ? valor(c, 'descricao') || '' : '',
    tipo: c ? valor(c, 'tipo') || '' : '', ordem: c ? valor(c, 'ordem') || 0 : 0,
    minimo: c ? valor(c, 'minimo') || 0 : 0, maximo: c ? valor(c, 'maximo') || 0 : 0,
  };
}
function escolhidosNoGrupo(id) {
  const a = estado.itemAtual;
  return a.opcoes.filter((o) => o.grupo === id && a.complementos.has(o.id)).length;
}
function mensagemMaximo(g) { return 'Você pode escolher no máximo ' + g.maximo + ' opções...'; }
function mensagemMinimo(g) {
  const titulo = g.id === valor(estado.itemAtual.item, 'categoriaid') ? 'Complementos' : (g.descricao.trim() ? g.descricao : g.nome);
  return 'Ainda falta escolher algumas opções:\n *** ' + titulo + ' *** \nMínimo: #' + g.minimo;
}
function grupoAbaixoDoMinimo() {
  const a = estado.itemAtual;
  const grupos = [...new Set(a.opcoes.map((o) => o.grupo))].map(grupoComplemento);
  grupos.sort((x, y) => (x.tipo < y.tipo ? -1 : x.tipo > y.tipo ? 1 : x.ordem - y.ordem || x.nome.localeCompare(y.nome) || (x.id < y.id ? -1 : 1)));
  return grupos.find((g) => g.minimo > 0 && escolhidosNoGrupo(g.id) < g.minimo);
}

// A unit shared between flavours, in the size chosen, as the server prices it: the mean of
// their prices to the cent, or the dearest where the shop prices halves so (the category's
// meiomaiorvalor).
function unitarioItem() {
  const a = estado.itemAtual;
  const nomePreco = valor(a.precos.find((p) => valor(p, 'id') === a.precoId), 'nome');
  const vendas = a.meios.map((meio) => {
    const precos = precosDoItem(meio);
    const p = precos.find((x) => valor(x, 'nome') === nomePreco) || precos[0];
    return valor(p, 'venda') || 0;
  });
  if (!vendas.length) return 0;
  const cat = categoria(valor(a.item, 'categoriaid'));
  if (vendas.length === 1 || (cat && valor(cat, 'meiomaiorvalor') === 1)) return Math.max(...vendas);
  return Math.round((vendas.reduce((s, v) => s + v, 0) / vendas.length) * 100) / 100;
}
// The price of each flavour in the size chosen: the server prices a shared unit from them.
function precosDosSabores() {
  const a = estado.itemAtual;
  const nomePreco = valor(a.precos.find((p) => valor(p, 'id') === a.precoId), 'nome');
  return a.meios.map((meio) => {
    const precos = precosDoItem(meio);
    return valor(precos.find((x) => valor(x, 'nome') === nomePreco) || precos[0], 'id');
  });
}
function quantidadeItem() {
  const q = Number(String($('quantidade').value).replace(',', '.'));
  return Number.isFinite(q) && q > 0 ? Math.round(q * 1000) / 1000 : 0;
}
function atualizarPrecoItem() {
  const a = estado.itemAtual;
  const extras = a.opcoes ? a.opcoes.filter((o) => a.complementos.has(o.id)).reduce((s, o) => s + o.unitario, 0) : 0;
  $('precoItem').textContent = dinheiro((unitarioItem() + extras) * quantidadeItem());
}

// The id of a new cart line: the cart's token, then its own part.
function idLinhaCarrinho() {
  if (!estado.carrinho.length || !estado.pedidoToken) estado.pedidoToken = novoId().slice(0, 16);
  return estado.pedidoToken + novoId().slice(0, 16);
}
function esvaziarCarrinho() {
  estado.carrinho = [];
  estado.pedidoToken = '';
  estado.incerto = false;
}
function carrinhoTravado() {
  if (!estado.incerto) return false;
  aviso('O último envio deste carrinho não foi confirmado: antes de mudar o carrinho, envie de novo ou espere o servidor responder se o pedido chegou.', 'warning');
  return true;
}

function adicionarAoCarrinho() {
  if (carrinhoTravado()) return;
  const a = estado.itemAtual;
  const quantidade = quantidadeItem();
  if (!quantidade) return aviso('Informe uma quantidade maior que zero.', 'warning');
  const falta = grupoAbaixoDoMinimo();
  if (falta) return aviso(mensagemMinimo(falta), 'warning');
  const nomes = a.meios.map((m) => valor(estado.itens.find((i) => valor(i, 'id') === m), 'nome'));
  const preco = a.precos.find((p) => valor(p, 'id') === a.precoId);
  const tamanho = a.precos.length > 1 ? ' (' + valor(preco, 'nome') + ')' : '';
  const descricao = (nomes.length > 1 ? nomes.map((n) => '1/' + nomes.length + ' ' + n).join(' + ') : nomes[0]) + tamanho;
  estado.carrinho.push({
    id: idLinhaCarrinho(), precoid: a.precoId, descricao, quantidade, unitario: unitarioItem(), sabores: a.meios.length > 1 ? precosDosSabores() : [],
    complementos: a.opcoes.filter((o) => a.complementos.has(o.id)).map((o) => ({ id: novoId(), precoid: o.precoid, descricao: o.descricao, unitario: o.unitario })),
  });
  aviso('');
  atualizarBotaoCarrinho();
  mostrar('telaCatalogo');
}

// Cart and posting -----------------------------------------------------------------------
function totalLinha(l) { return Math.round((l.unitario + l.complementos.reduce((s, c) => s + c.unitario, 0)) * l.quantidade * 100) / 100; }
function totalCarrinho() { return estado.carrinho.reduce((s, l) => s + totalLinha(l), 0); }
function atualizarBotaoCarrinho() {
  $('qtdCarrinho').textContent = String(estado.carrinho.length);
  $('totalCarrinhoBotao').textContent = dinheiro(totalCarrinho());
}
function abrirCarrinho() {
  const lista = $('listaCarrinho');
  lista.replaceChildren();
  for (const l of estado.carrinho) {
    const li = el('li', 'list-group-item');
    const topo = el('div', 'd-flex justify-content-between');
    topo.append(el('span', '', l.quantidade + ' × ' + l.descricao), el('strong', '', dinheiro(totalLinha(l))));
    li.appendChild(topo);
    for (const c of l.complementos) li.appendChild(el('small', 'd-block', '+ ' + c.descricao + ' ' + dinheiro(c.unitario)));
    const remover = el('button', 'btn btn-sm btn-link text-danger p-0', 'Remover');
    remover.type = 'button';
    remover.disabled = estado.incerto;
    remover.addEventListener('click', () => {
      if (carrinhoTravado()) return;
      estado.carrinho = estado.carrinho.filter((x) => x !== l);
      if (!estado.carrinho.length) esvaziarCarrinho();
      atualizarBotaoCarrinho();
      abrirCarrinho();
    });
    li.appendChild(remover);
    lista.appendChild(li);
  }
  $('totalCarrinho').textContent = dinheiro(totalCarrinho());
  $('btnEnviarPedido').disabled = !estado.carrinho.length || !podeEnviarPedido();
  avisoSemDireitoDeEnviar();
  mostrar('telaCarrinho');
}

function linhaDocumento(campos) {
  const f = {};
  for (const [k, v] of Object.entries(campos)) {
    if (Array.isArray(v)) f[k] = { arrayValue: { values: v.map((s) => ({ stringValue: s })) } };
    else if (typeof v === 'string') f[k] = { stringValue: v };
    else if (Number.isInteger(v) && !['quantidade', 'vendaunitario', 'vendatotal'].includes(k)) f[k] = { integerValue: v };
    else f[k] = { doubleValue: v };
  }
  return { document: { fields: f } };
}

// The order as the server's order route reads it: the sale's fields and its new lines as row
// documents; a complement is a line of its own grouped with its product's line.
function pedidoDoCarrinho() {
  const funcionario = equipe() && estado.perfil !== 'admin' ? estado.pessoaId : '';
  const linhas = [];
  for (const l of estado.carrinho) {
    const base = { comercioid: estado.comercioId, tipo: 0, status: 1, impresso: 0, entrega: 'SOLICITADO', origem: 'MOVEL', funcionarioid: funcionario, agrupamento: l.id };
    const sabores = l.sabores && l.sabores.length > 1 ? { sabores: l.sabores } : {};
    linhas.push(linhaDocumento({ ...base, ...sabores, id: l.id, precoid: l.precoid, descricao: l.descricao, quantidade: l.quantidade, vendaunitario: l.unitario, vendatotal: Math.round(l.unitario * l.quantidade * 100) / 100 }));
    for (const c of l.complementos)
      linhas.push(linhaDocumento({ ...base, id: c.id, precoid: c.precoid, descricao: c.descricao, quantidade: l.quantidade, vendaunitario: c.unitario, vendatotal: Math.round(c.unitario * l.quantidade * 100) / 100 }));
  }
  return {
    comercio: {
      id: { stringValue: estado.comercioId }, comanda: { integerValue: estado.comanda }, pedidotoken: { stringValue: estado.pedidoToken },
      identificacao: { stringValue: estado.comanda > 0 ? 'COMANDA ' + estado.comanda : estado.pessoaNome },
      pessoaid: { stringValue: estado.perfil === 'cliente' ? estado.pessoaId : '' },
      tipo: { integerValue: 0 }, status: { integerValue: 0 }, origem: { stringValue: 'MOVEL' },
    },
    comerciositens: linhas,
  };
}

// An order whose answer never came. A browser reports a server that is off the air and an
// answer cut on its way back alike, so the server is asked whether the cart's order arrived
// before the cart may change. Arrived: the cart is forgotten and the tab shown as it is now;
// being written: asked again; not arrived: the cart can change again (under a new token, the
// old one being closed); no answer: the cart stays as it is, to be sent again.
async function conferirChegada() {
  const reenviar = 'O carrinho foi mantido e só pode mudar depois que o servidor disser se o pedido chegou; envie de novo, o mesmo pedido não é gravado duas vezes.';
  estado.incerto = true;
  let r;
  try {
    r = await api('/pedido_chegou?pedidotoken=' + encodeURIComponent(estado.pedidoToken));
  } catch (e) {
    if (e instanceof SessaoExpirada) return;
    aviso((e instanceof ConexaoPerdida ? 'O servidor não responde: o pedido não foi confirmado. Verifique a rede ou se o Zambrel está aberto. '
      : 'A conexão com o servidor caiu antes da resposta e não foi possível conferir se o pedido chegou. ') + reenviar, 'warning');
    if (document.body.dataset.tela === 'telaCarrinho') abrirCarrinho();
    return;
  }
  if (r && r.chegou) {
    const aguardando = !equipe();
    if (aguardando) lembrarPedido(r.comercioid, estado.carrinho);
    estado.comercioId = aguardando ? '' : r.comercioid;
    esvaziarCarrinho();
    atualizarBotaoCarrinho();
    aviso('A conexão com o servidor caiu antes da resposta, mas o pedido chegou: a comanda abaixo está como ficou.', 'warning');
    await abrirLinhas();
    return;
  }
  if (r && r.escrevendo) {
    // Received and still being written: the cart stays as sent until the write ends.
    aviso('O pedido chegou ao servidor e ainda está sendo gravado: o carrinho fica como está até a gravação terminar.', 'warning');
    setTimeout(conferirChegada, 2000);
    return;
  }
  // Not arrived: that send can no longer be written, so the cart goes on under a new token.
  const token = novoId().slice(0, 16);
  for (const l of estado.carrinho) l.id = token + l.id.slice(token.length);
  estado.pedidoToken = token;
  estado.incerto = false;
  aviso('A conexão com o servidor caiu antes da resposta e o pedido não chegou. O carrinho foi mantido; confira e envie de novo.', 'warning');
  if (document.body.dataset.tela === 'telaCarrinho') abrirCarrinho();
}

async function enviarPedido() {
  if (!estado.carrinho.length) return;
  $('btnEnviarPedido').disabled = true;
  aviso('');
  try {
    const r = await api('/set_pedido', pedidoDoCarrinho());
    if (!r || Number(r.code) !== 200 || !r.comercioid) throw new Error((r && r.mensagem) || 'o servidor não confirmou o pedido');
    if (r.aguardando) {
      // The customer sees the order waiting, then accepted or refused with its reason.
      lembrarPedido(r.comercioid, estado.carrinho);
      estado.comercioId = '';
    } else estado.comercioId = r.comercioid;
    esvaziarCarrinho();
    atualizarBotaoCarrinho();
    // A customer's or a table's order waits for the shop before it is made.
    if (r.aguardando) aviso('Pedido enviado! Ele aguarda a aprovação da loja e será preparado assim que for aceito.', 'info');
    // The kitchen's ticket failed or is still being tried: the server's words.
    else if (r.avisoimpressao) aviso(r.avisoimpressao, 'warning');
    else aviso('Pedido enviado!', 'success');
    estado.avisoImprimindo = !!r.imprimindo;
    await abrirLinhas();
  } catch (e) {
    if (e instanceof ConexaoPerdida) await conferirChegada();
    else if (!(e instanceof SessaoExpirada)) aviso('Não foi possível enviar o pedido: ' + e.message + '. O carrinho foi mantido.');
  } finally {
    $('btnEnviarPedido').disabled = !estado.carrinho.length || !podeEnviarPedido();
  }
}

// A customer's orders waiting for the shop -----------------------------------------------
// Kept on the phone (the last ones of the last hours) with the lines the customer chose: a
// refused order's lines are never in the tab, an accepted one's are in the table's tab.
function chavePedidos() { return 'comandas.pedidos.' + estado.pessoaId; }
function pedidosLembrados() {
  try {
    const limite = Date.now() - 12 * 3600 * 1000;
    return (JSON.parse(localStorage.getItem(chavePedidos()) || '[]') || []).filter((p) => p && p.id && p.quando > limite);
  } catch (e) { return []; }
}
function lembrarPedido(id, carrinho) {
  const linhas = carrinho.map((l) => ({ descricao: l.descricao, quantidade: l.quantidade, total: totalLinha(l),
    complementos: l.complementos.map((c) => c.descricao) }));
  const lista = pedidosLembrados().filter((p) => p.id !== id);
  lista.unshift({ id, quando: Date.now(), linhas });
  localStorage.setItem(chavePedidos(), JSON.stringify(lista.slice(0, 10)));
}
const kAguardando = 10, kRecusado = -1, kRemovido = -2;
async function mostrarPedidosCliente(atual) {
  const caixa = $('pedidosCliente');
  caixa.replaceChildren();
  let aguardando = false;
  if (equipe()) return aguardando;
  const cartoes = [];
  for (const p of pedidosLembrados()) {
    const [venda] = await tabela('comercios', { comercioid: p.id, perfil: estado.perfil, pid: estado.pessoaId });
    if (!venda) continue;
    const status = valor(venda, 'status');
    let titulo, cor, detalhe = '';
    if (status === kAguardando) {
      titulo = 'Aguardando a aprovação da loja'; cor = 'warning'; aguardando = true;
    } else if (status === kRecusado) {
      titulo = 'Pedido recusado pela loja'; cor = 'danger';
      detalhe = String(valor(venda, 'obs') || '').replace(/^Recusado:\s*/, '').trim();
    } else if (status === 0 || status === kRemovido) {
      titulo = 'Pedido aceito pela loja'; cor = 'success';
    } else continue;
    const cartao = el('div', 'card border-' + cor + ' mb-2 pedido-cliente');
    cartao.dataset.status = String(status);
    const corpo = el('div', 'card-body p-2');
    corpo.append(el('h3', 'h6 text-' + cor + ' mb-1', titulo));
    if (detalhe) corpo.append(el('p', 'mb-1 motivo-recusa', 'Motivo: ' + detalhe));
    const ul = el('ul', 'list-unstyled mb-0 small');
    for (const l of p.linhas) {
      ul.append(el('li', '', quantidadeTexto(l.quantidade) + ' × ' + l.descricao + ' — ' + dinheiro(l.total)));
      for (const c of l.complementos || []) ul.append(el('li', 'ms-3', '+ ' + c));
    }
    corpo.append(ul);
    cartao.append(corpo);
    cartoes.push(cartao);
  }
  // Shown at once, and only by the latest reading: readings that overlap (the refresh button
  // tapped again, the page's own look while an order waits) would mix their cards.
  if (atual()) caixa.replaceChildren(...cartoes);
  return aguardando;
}

// The tab's lines ----------------------------------------------------------------------
async function abrirLinhas() {
  const lista = $('linhasComanda');
  const leitura = ++estado.leituraLinhas;
  const atual = () => leitura === estado.leituraLinhas;
  lista.dataset.carregada = '0';
  lista.replaceChildren();
  $('tituloLinhas').textContent = estado.comanda > 0 ? 'Comanda ' + estado.comanda : 'Meu pedido';
  mostrar('telaComanda');
  try {
    if (!estado.comercioId || !equipe()) estado.comercioId = await vendaAberta();
    if (!atual()) return;
    const aguardando = await mostrarPedidosCliente(atual);
    if (!atual()) return;
    clearTimeout(estado.relogioPedidos);
    // While an order waits, the page looks again now and then: the customer sees the shop's answer.
    if (aguardando) estado.relogioPedidos = setTimeout(() => { if (document.body.dataset.tela === 'telaComanda') abrirLinhas(); }, 15000);
    clearTimeout(estado.relogioImpressao);
    const impressao = $('impressaoComanda');
    impressao.classList.add('d-none');
    let total = 0, restante = 0;
    const resumo = $('resumoComanda');
    resumo.replaceChildren();
    $('pagoComanda').classList.add('d-none');
    if (estado.comercioId) {
      const [linhas, vendas, pagamentos] = await Promise.all([
        tabela('comerciositens', { comercioid: estado.comercioId }),
        tabela('comercios', { comercioid: estado.comercioId, perfil: estado.perfil, pid: estado.pessoaId }),
        tabela('lancamentos', { comercioid: estado.comercioId })]);
      if (!atual()) return;
      for (const l of linhas.filter((x) => valor(x, 'tipo') !== 3)) {
        const li = el('li', 'list-group-item d-flex justify-content-between');
        li.append(el('span', '', quantidadeTexto(valor(l, 'quantidade') || 0) + ' × ' + valor(l, 'descricao')), el('strong', 'text-nowrap ms-2', dinheiro(valor(l, 'vendatotal') || 0)));
        lista.appendChild(li);
        total += valor(l, 'vendatotal') || 0;
      }
      // The sale's own amounts, as the server stored them with its lines: the service fee and
      // whatever else is on top, what was received and what is left.
      const venda = vendas[0];
      if (venda) {
        // The kitchen did not get the tab's last order, or its print is still being tried: said
        // here, and looked at again soon while it is tried, so the waiter sees how it ended.
        const texto = String(valor(venda, 'avisoimpressao') || '');
        impressao.textContent = texto;
        impressao.classList.toggle('d-none', !texto);
        if (valor(venda, 'imprimindo') === 1)
          estado.relogioImpressao = setTimeout(() => { if (document.body.dataset.tela === 'telaComanda') abrirLinhas(); }, 3000);
        else if (estado.avisoImprimindo) {
          // The try the send's answer spoke of has ended: the tab's own line says how.
          estado.avisoImprimindo = false;
          aviso('');
        }
        total = valor(venda, 'total') || 0;
        const partes = [['Sub-total', valor(venda, 'subtotal'), false], ['( - ) Descontos', valor(venda, 'desconto'), true],
          ['( + ) Acréscimos', valor(venda, 'acrescimo'), true], ['( + ) Taxa de Serviço', valor(venda, 'servico'), true],
          ['( + ) Frete', valor(venda, 'frete'), true]];
        if (partes.slice(1).some((p) => Math.round((p[1] || 0) * 100) > 0))
          for (const [rotulo, v, soComValor] of partes) {
            if (soComValor && !(Math.round((v || 0) * 100) > 0)) continue;
            resumo.append(el('dt', 'col-7 fw-normal', rotulo), el('dd', 'col-5 mb-0', dinheiro(v || 0)));
          }
      }
      let pago = 0;
      for (const p of pagamentos) {
        const op = valor(p, 'operacao');
        if (op === 1 || op === 2) pago += valor(p, 'valor') || 0;
        else if (op === -1 || op === -2) pago -= valor(p, 'valor') || 0;
      }
      restante = Math.round((total - pago) * 100) / 100;
      if (Math.round(pago * 100) > 0) {
        $('pagoComanda').textContent = 'Recebido: ' + dinheiro(pago) + ' — Falta: ' + dinheiro(Math.max(0, restante));
        $('pagoComanda').classList.remove('d-none');
      }
    }
    if (!lista.children.length)
      lista.appendChild(el('li', 'list-group-item text-muted', $('pedidosCliente').children.length ? 'Nenhum item aceito nesta comanda ainda.' : 'Nenhum item nesta comanda.'));
    $('totalComanda').textContent = dinheiro(total);
    await prepararPagamento(restante);
    if (atual()) lista.dataset.carregada = '1';
  } catch (e) {
    if (!(e instanceof SessaoExpirada)) aviso('Não foi possível ler a comanda: ' + e.message);
  }
}

// Receiving a tab's payment: staff with the right, into one of the shop's registers; the
// server closes the sale once it is paid.
function podeReceber() { return estado.perfil === 'admin' || estado.permissoes['Receber Valores A Vista do Móvel'] === true; }
async function prepararPagamento(total) {
  const f = $('formPagamento');
  const mostrar = podeReceber() && !!estado.comercioId && total > 0;
  f.classList.toggle('d-none', !mostrar);
  // Staff without the right are told why there is no "Receber".
  $('semDireitoReceber').classList.toggle('d-none', !(equipe() && !podeReceber() && !!estado.comercioId && total > 0));
  if (!mostrar) return;
  // Typed by the waiter: what is still owed depends on payments made elsewhere, which the
  // server knows (it closes the sale once paid).
  $('valorPagamento').value = '';
  // What this reading of the tab says is owed: the server takes the payment only while it is so.
  estado.devido = total;
  // The registers linked to this login (the administrator's: all of the shop's), put in at
  // once: two readings of the tab that overlap would otherwise list them twice.
  const caixas = await tabela('caixas', { perfil: estado.perfil, pid: estado.pessoaId });
  $('caixaPagamento').replaceChildren(...caixas.map((c) => {
    const o = el('option', '', valor(c, 'nome'));
    o.value = valor(c, 'id');
    return o;
  }));
}
async function receber(ev) {
  ev.preventDefault();
  aviso('');
  const texto = $('valorPagamento').value.trim();
  const quantia = Number(texto.includes(',') ? texto.replace(/\./g, '').replace(',', '.') : texto);
  if (!(quantia > 0)) return aviso('Informe o valor recebido, por exemplo 12,50.');
  if (!$('caixaPagamento').value) return aviso('Nenhum caixa ligado ao seu login para receber. Peça ao administrador do sistema.');
  $('btnReceber').disabled = true;
  try {
    const resposta = await api('/set_lancamento', {
      id: { stringValue: novoId() }, comercioid: { stringValue: estado.comercioId }, valor: { doubleValue: Math.round(quantia * 100) / 100 },
      formadepagamento: { stringValue: $('formaPagamento').value }, caixaid: { stringValue: $('caixaPagamento').value },
      devido: { doubleValue: estado.devido },
    });
    // The sale as the server has it now: still open, or closed by this payment.
    const [venda] = await tabela('comercios', { comercioid: estado.comercioId, perfil: estado.perfil, pid: estado.pessoaId });
    const encerrada = !venda || valor(venda, 'status') !== 0;
    // Cash above the tab: the server booked its change, which the waiter hands back.
    const troco = resposta && resposta.troco > 0 ? '\n' + resposta.textotroco : '';
    aviso('Pagamento de ' + dinheiro(quantia) + ' registrado.' + (encerrada ? ' A comanda foi encerrada.' : '') + troco, 'success');
    if (encerrada) {
      $('formPagamento').classList.add('d-none');
      return;
    }
    await abrirLinhas();
  } catch (e) {
    if (e instanceof ConexaoPerdida) aviso('A conexão com o servidor caiu antes da resposta: confira na comanda se o pagamento foi registrado antes de receber de novo.', 'warning');
    else if (!(e instanceof SessaoExpirada)) {
      // The tab changed (a fee, a line): read again, with the server's words kept on top.
      if (e.message.includes('mudou')) await abrirLinhas();
      aviso('Não foi possível registrar o pagamento: ' + e.message);
    }
  } finally {
    $('btnReceber').disabled = false;
  }
}

function iniciarComandas() {
  $('formLogin').addEventListener('submit', entrar);
  $('btnModoQr').addEventListener('click', () => alternarQr(!modoQr));
  $('btnSair').addEventListener('click', sair);
  $('btnAtualizarComandas').addEventListener('click', abrirGrade);
  $('btnVerComanda').addEventListener('click', abrirLinhas);
  $('btnVoltarGrade').addEventListener('click', abrirGrade);
  $('btnAtualizarComanda').addEventListener('click', () => { aviso(''); abrirLinhas(); });
  $('btnCarrinho').addEventListener('click', abrirCarrinho);
  $('btnContinuar').addEventListener('click', () => mostrar('telaCatalogo'));
  $('btnEnviarPedido').addEventListener('click', enviarPedido);
  $('formPagamento').addEventListener('submit', receber);
  $('btnNovoPedido').addEventListener('click', () => { mostrarCategorias(); mostrar('telaCatalogo'); });
  $('btnVoltarCatalogo').addEventListener('click', () => mostrar('telaCatalogo'));
  $('btnAdicionar').addEventListener('click', adicionarAoCarrinho);
  $('btnMenos').addEventListener('click', () => { $('quantidade').value = String(Math.max(1, quantidadeItem() - 1)); atualizarPrecoItem(); });
  $('btnMais').addEventListener('click', () => { $('quantidade').value = String(quantidadeItem() + 1); atualizarPrecoItem(); });
  $('quantidade').addEventListener('input', atualizarPrecoItem);

  // A table's QR code opens the page with its tab number.
  // A table's QR code opens the page with its tab number and the table's code: the customer
  // logs in at once.
  if (comandaQr) { alternarQr(true); $('comandaQr').value = comandaQr; }
  if (codigoQr) $('senha').value = codigoQr;
  // The title the administrator chose in the settings page.
  fetch('/configuracoes.json').then((r) => r.json()).then((c) => {
    if (c && typeof c.titulo === 'string' && c.titulo.trim()) { $('titulo').textContent = c.titulo.trim(); document.title = c.titulo.trim(); }
  }).catch(() => {});

  const guardado = sessionStorage.getItem('comandas.login');
  if (guardado) {
    try {
      Object.assign(estado, JSON.parse(guardado));
      depoisDoLogin(0).catch(() => {});
      return;
    } catch (e) { sessionStorage.removeItem('comandas.login'); }
  }
  mostrar('telaLogin');
  if (comandaQr && codigoQr) $('formLogin').requestSubmit();
}
