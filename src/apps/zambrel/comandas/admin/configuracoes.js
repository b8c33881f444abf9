// What the administrator's pages share: the administrator's login (the same one the web app
// keeps for this tab), the server's routes, and building the page without pasting any text
// from the server into markup.
'use strict';

// The app's helpers (/comandasapp.js, loaded first) serve these pages too: $, el, valor,
// novoId, aviso and api, with the login in the app's estado.
aoExpirarSessao = () => sairAdmin();

function texto(v) { return { stringValue: String(v) }; }
function inteiro(v) { return { integerValue: String(Math.trunc(v)) }; }
function agora() { return { timestampValue: new Date().toISOString() }; }
// A typed amount: "12,50", "1.294,00", "12.5".
function lerValor(t) {
  const s = String(t || '').trim().replace(/^R\$\s*/, '');
  const n = Number(s.includes(',') ? s.replace(/\./g, '').replace(',', '.') : s);
  return Number.isFinite(n) ? Math.round(n * 100) / 100 : NaN;
}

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

function sairAdmin() {
  estado.token = '';
  estado.perfil = 'publico';
  sessionStorage.removeItem('comandas.login');
  $('telaAdmin').classList.add('d-none');
  $('telaLogin').classList.remove('d-none');
}

// The login form of every administrator's page, made here once.
function formularioLoginAdmin() {
  const form = el('form', 'card card-body mx-auto mt-3');
  form.id = 'formLoginAdmin';
  form.style.maxWidth = '26rem';
  form.appendChild(el('h1', 'h4 mb-3', 'Entrar como administrador'));
  const campo = (id, rotulo, tipo, completar) => {
    const l = el('label', 'form-label', rotulo);
    l.htmlFor = id;
    const i = el('input', 'form-control mb-3');
    i.id = id;
    i.type = tipo;
    i.autocomplete = completar;
    form.append(l, i);
  };
  campo('usuarioAdmin', 'E-mail da conta', 'text', 'username');
  campo('senhaAdmin', 'Senha', 'password', 'current-password');
  const b = el('button', 'btn btn-primary w-100', 'Entrar');
  b.id = 'btnEntrarAdmin';
  b.type = 'submit';
  form.appendChild(b);
  return form;
}

// Runs pronto once the administrator is logged in: the login of this tab when it is the
// administrator's (the app keeps it in sessionStorage), else after the login form.
function exigirAdmin(pronto) {
  try {
    const l = JSON.parse(sessionStorage.getItem('comandas.login') || 'null');
    if (l && l.perfil === 'admin' && l.token) Object.assign(estado, l);
  } catch (e) { /* a damaged entry is no login */ }
  $('telaLogin').replaceChildren(formularioLoginAdmin());
  const mostrarAdmin = () => {
    $('telaLogin').classList.add('d-none');
    $('telaAdmin').classList.remove('d-none');
    pronto().catch((e) => { if (!(e instanceof SessaoExpirada)) aviso(e.message); });
  };
  $('formLoginAdmin').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    aviso('');
    $('btnEntrarAdmin').disabled = true;
    try {
      const d = await api('/set_login', { usuario: $('usuarioAdmin').value.trim(), senha: $('senhaAdmin').value });
      if (!d || d.codigo !== 'login_efetuado') return aviso((d && d.mensagem) || 'Não foi possível entrar.');
      if (d.perfil !== 'admin') return aviso('Estas páginas são do administrador da conta.');
      const login = { perfil: d.perfil, token: d.token, pessoaId: d.pessoa.id.stringValue, pessoaNome: d.pessoa.nome.stringValue,
        permissoes: d.permissoes || {} };
      Object.assign(estado, login);
      sessionStorage.setItem('comandas.login', JSON.stringify(login));
      $('senhaAdmin').value = '';
      mostrarAdmin();
    } catch (e) {
      if (!(e instanceof SessaoExpirada)) aviso(e.message);
    } finally {
      $('btnEntrarAdmin').disabled = false;
    }
  });
  if ($('btnSairAdmin')) $('btnSairAdmin').addEventListener('click', sairAdmin);
  if (estado.token) mostrarAdmin();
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
    const [categorias, caixas, itens, precos] = await Promise.all([tabela('categorias'), tabela('caixas'), tabela('itens'), tabela('itensprecos')]);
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
    // The items with their prices, the one just saved among them.
    const listaItens = $('listaItensAdmin');
    listaItens.replaceChildren();
    for (const i of itens) {
      const seus = precos.filter((p) => valor(p, 'itemid') === valor(i, 'id'));
      const texto = valor(i, 'nome') + (seus.length ? ' — ' + seus.map((p) => (valor(p, 'nome') || 'ÚNICO') + ' ' + dinheiro(valor(p, 'venda') || 0)).join(', ') : '');
      listaItens.appendChild(el('li', 'list-group-item', texto));
    }
    if (!itens.length) listaItens.appendChild(el('li', 'list-group-item text-muted', 'Nenhum item cadastrado.'));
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
    if (await gravar('/set_item', corpo)) {
      $('formItem').reset();
      await carregar();
    }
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
