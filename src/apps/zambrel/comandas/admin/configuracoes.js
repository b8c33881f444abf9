// What the administrator's pages share: the administrator's login (the same one the web app
// keeps for this tab), the server's routes, and building the page without pasting any text
// from the server into markup.
'use strict';

const adm = { token: '', perfil: '', nome: '', pessoaId: '', permissoes: {} };

function $(id) { return document.getElementById(id); }
function el(tag, classe, texto) {
  const e = document.createElement(tag);
  if (classe) e.className = classe;
  if (texto !== undefined) e.textContent = texto;
  return e;
}
function valor(doc, nome) {
  const f = (doc.document ? doc.document.fields : doc)[nome];
  if (!f) return undefined;
  if ('stringValue' in f) return f.stringValue;
  if ('integerValue' in f) return Number(f.integerValue);
  if ('doubleValue' in f) return Number(f.doubleValue);
  if ('timestampValue' in f) return f.timestampValue;
  return undefined;
}
function texto(v) { return { stringValue: String(v) }; }
function inteiro(v) { return { integerValue: String(Math.trunc(v)) }; }
function agora() { return { timestampValue: new Date().toISOString() }; }
function novoId() {
  const b = new Uint8Array(16);
  crypto.getRandomValues(b);
  return Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
}
// "R$ 1.294,00", as the desktop writes money.
function dinheiro(v) {
  const centavos = Math.round(Math.abs(v) * 100);
  const inteiroTexto = String(Math.floor(centavos / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return 'R$ ' + (v < 0 && centavos ? '-' : '') + inteiroTexto + ',' + String(centavos % 100).padStart(2, '0');
}
// A typed amount: "12,50", "1.294,00", "12.5".
function lerValor(t) {
  const s = String(t || '').trim().replace(/^R\$\s*/, '');
  const n = Number(s.includes(',') ? s.replace(/\./g, '').replace(',', '.') : s);
  return Number.isFinite(n) ? Math.round(n * 100) / 100 : NaN;
}

function aviso(mensagem, tipo) {
  const a = $('aviso');
  a.className = 'alert m-2 alert-' + (tipo || 'danger') + (mensagem ? '' : ' d-none');
  a.textContent = mensagem || '';
}

class SessaoExpirada extends Error {}

// A route of the server. What a route refuses comes back as its Portuguese message; a lost
// connection says so in Portuguese too (the browser's own text is English).
async function api(caminho, corpo) {
  const opcoes = { headers: {} };
  if (adm.token) opcoes.headers.Authorization = 'Bearer ' + adm.token;
  if (corpo !== undefined) {
    opcoes.method = 'POST';
    opcoes.headers['Content-Type'] = 'application/json';
    opcoes.body = JSON.stringify(corpo);
  }
  let r;
  try {
    r = await fetch(caminho, opcoes);
  } catch (e) {
    throw new Error('A conexão com o servidor foi perdida. Confira a rede e tente novamente.');
  }
  const t = await r.text();
  let dados = null;
  try { dados = t ? JSON.parse(t) : null; } catch (e) { dados = null; }
  if (r.status === 401) {
    sairAdmin();
    aviso((dados && dados.mensagem) || 'Sessão expirada. Faça o login novamente.', 'warning');
    throw new SessaoExpirada();
  }
  const code = dados && (dados.code !== undefined ? dados.code : dados.codigo);
  if (!r.ok || (typeof code === 'number' && code !== 200)) throw new Error((dados && dados.mensagem) || ('Erro ' + r.status + ' no servidor.'));
  return dados;
}
async function tabela(nome) { return (await api('/tbl_' + nome)) || []; }

// A write whose outcome the page tells: the route's message on success, its refusal otherwise.
async function gravar(caminho, corpo, sucesso) {
  try {
    const r = await api(caminho, corpo);
    aviso(sucesso || (r && r.mensagem) || 'Gravado.', 'success');
    return true;
  } catch (e) {
    if (!(e instanceof SessaoExpirada)) aviso(e.message);
    return false;
  }
}

// Kept as the web app keeps its login, so that its pages and these share it in this tab.
function guardarLogin() {
  sessionStorage.setItem('comandas.login', JSON.stringify({ perfil: adm.perfil, token: adm.token, pessoaId: adm.pessoaId,
    pessoaNome: adm.nome, permissoes: adm.permissoes }));
}
function sairAdmin() {
  adm.token = '';
  adm.perfil = '';
  sessionStorage.removeItem('comandas.login');
  $('telaAdmin').classList.add('d-none');
  $('telaLogin').classList.remove('d-none');
}

// Runs pronto once the administrator is logged in: the login of this tab when it is the
// administrator's, else after the login form.
function exigirAdmin(pronto) {
  try {
    const l = JSON.parse(sessionStorage.getItem('comandas.login') || 'null');
    if (l && l.perfil === 'admin' && l.token) Object.assign(adm, { token: l.token, perfil: l.perfil, nome: l.pessoaNome || '' });
  } catch (e) { /* a damaged entry is no login */ }
  const entrar = async (ev) => {
    ev.preventDefault();
    aviso('');
    $('btnEntrarAdmin').disabled = true;
    try {
      const d = await api('/set_login', { usuario: $('usuarioAdmin').value.trim(), senha: $('senhaAdmin').value });
      if (!d || d.codigo !== 'login_efetuado') return aviso((d && d.mensagem) || 'Não foi possível entrar.');
      if (d.perfil !== 'admin') return aviso('Estas páginas são do administrador da conta.');
      Object.assign(adm, { token: d.token, perfil: d.perfil, nome: d.pessoa.nome.stringValue, pessoaId: d.pessoa.id.stringValue,
        permissoes: d.permissoes || {} });
      guardarLogin();
      $('senhaAdmin').value = '';
      mostrarAdmin();
    } catch (e) {
      if (!(e instanceof SessaoExpirada)) aviso(e.message);
    } finally {
      $('btnEntrarAdmin').disabled = false;
    }
  };
  const mostrarAdmin = () => {
    $('telaLogin').classList.add('d-none');
    $('telaAdmin').classList.remove('d-none');
    pronto().catch((e) => { if (!(e instanceof SessaoExpirada)) aviso(e.message); });
  };
  $('formLoginAdmin').addEventListener('submit', entrar);
  if ($('btnSairAdmin')) $('btnSairAdmin').addEventListener('click', sairAdmin);
  if (adm.token) mostrarAdmin();
  else $('telaLogin').classList.remove('d-none');
}

// The web app's settings object, read whole and written whole (the server keeps one file).
async function lerConfiguracoes() { return (await api('/configuracoes.json')) || {}; }

// The administration page (/admin/): categories, items with a price, registers, tab cards and
// the tables' QR codes.
function iniciarAdmin() {
  const categoriaNova = () => ({ id: texto(novoId()), nome: texto($('nomeCategoria').value.trim().toUpperCase()),
    tipo: texto('produtos'), status: inteiro(1), dataupdate: agora() });

  async function carregar() {
    const [categorias, caixas] = await Promise.all([tabela('categorias'), tabela('caixas')]);
    const lista = $('listaCategorias');
    const escolha = $('categoriaItem');
    lista.replaceChildren();
    escolha.replaceChildren();
    for (const c of categorias) {
      lista.appendChild(el('li', 'list-group-item', valor(c, 'nome')));
      const o = el('option', '', valor(c, 'nome'));
      o.value = valor(c, 'id');
      escolha.appendChild(o);
    }
    if (!categorias.length) lista.appendChild(el('li', 'list-group-item text-muted', 'Nenhuma categoria cadastrada.'));
    const listaCaixas = $('listaCaixas');
    listaCaixas.replaceChildren();
    for (const c of caixas) listaCaixas.appendChild(el('li', 'list-group-item', valor(c, 'nome')));
    if (!caixas.length) listaCaixas.appendChild(el('li', 'list-group-item text-muted', 'Nenhum caixa cadastrado.'));
    await carregarQrCodes();
  }

  async function carregarQrCodes() {
    const grade = $('qrCodes');
    grade.replaceChildren();
    for (const q of (await api('/qrcode_comandas')) || []) {
      const cartao = el('figure', 'card card-body text-center qrcode-mesa');
      const img = el('img', 'img-fluid');
      img.alt = 'QR Code da comanda ' + q.numero;
      img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(q.svg);
      cartao.appendChild(img);
      cartao.appendChild(el('figcaption', 'fw-bold', 'COMANDA ' + String(q.numero).padStart(3, '0')));
      const link = el('a', 'small text-break', q.endereco);
      link.href = q.endereco;
      cartao.appendChild(link);
      grade.appendChild(cartao);
    }
  }

  $('formCategoria').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    if (await gravar('/set_categoria', categoriaNova())) {
      $('nomeCategoria').value = '';
      await carregar();
    }
  });
  $('formItem').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const venda = lerValor($('precoItem').value);
    if (!(venda >= 0)) return aviso('Informe o preço do item, por exemplo 12,50.');
    const itemId = novoId();
    const corpo = {
      item: { id: texto(itemId), nome: texto($('nomeItem').value.trim().toUpperCase()), categoriaid: texto($('categoriaItem').value),
        tipo: inteiro(0), status: inteiro(1), dataupdate: agora() },
      itensprecos: [{ document: { fields: { id: texto(novoId()), itemid: texto(itemId),
        nome: texto(($('tamanhoItem').value.trim() || 'ÚNICO').toUpperCase()), venda: { doubleValue: venda }, status: inteiro(1) } } }],
      itensinsumos: [],
    };
    if (await gravar('/set_item', corpo)) $('formItem').reset();
  });
  $('formCaixa').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const corpo = { id: texto(novoId()), nome: texto($('nomeCaixa').value.trim().toUpperCase()), tipo: texto('1'), dataupdate: agora() };
    if (await gravar('/set_caixa', corpo, 'Caixa gravado.')) {
      $('nomeCaixa').value = '';
      await carregar();
    }
  });
  $('formComandas').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const de = Number($('comandaDe').value), ate = Number($('comandaAte').value);
    if (!Number.isInteger(de) || !Number.isInteger(ate) || de < 1 || ate < de || ate - de >= 500)
      return aviso('Informe os números das comandas, de 1 em diante, até 500 de uma vez.');
    const existentes = new Set((await tabela('comandas')).map((c) => valor(c, 'numero')));
    const comandas = [];
    for (let n = de; n <= ate; ++n)
      if (!existentes.has(n)) comandas.push({ document: { fields: { id: texto(novoId()), numero: inteiro(n), status: inteiro(1), dataupdate: agora() } } });
    if (await gravar('/set_comandas', { comandas })) await carregarQrCodes();
  });
  exigirAdmin(carregar);
}
