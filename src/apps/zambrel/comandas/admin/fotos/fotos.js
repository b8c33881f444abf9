// The items' photos: the address of each item's photo, saved through the item route.
'use strict';

function iniciarFotos() {
  let itens = [];
  function linhaItem(item) {
    const li = el('li', 'list-group-item');
    const id = valor(item, 'id');
    li.dataset.item = id;
    li.appendChild(el('div', 'fw-bold mb-1', valor(item, 'nome')));
    const foto = valor(item, 'foto') || '';
    const img = el('img', 'foto-item mb-1' + (foto ? '' : ' d-none'));
    img.alt = '';
    if (/^https?:\/\//i.test(foto)) img.src = foto;
    li.appendChild(img);
    const form = el('form', 'd-flex gap-2');
    const campo = el('input', 'form-control');
    campo.type = 'url';
    campo.maxLength = 254;
    campo.placeholder = 'https://...';
    campo.value = foto;
    campo.setAttribute('aria-label', 'Endereço da foto de ' + valor(item, 'nome'));
    const botao = el('button', 'btn btn-primary', 'Gravar');
    botao.type = 'submit';
    form.append(campo, botao);
    form.addEventListener('submit', async (ev) => {
      ev.preventDefault();
      const endereco = campo.value.trim();
      if (endereco && !/^https?:\/\//i.test(endereco)) return aviso('O endereço da foto começa com http:// ou https://.');
      if (await gravar('/set_item', { item: { id: texto(id), foto: texto(endereco), dataupdate: agora() }, itensprecos: [], itensinsumos: [] },
        'Foto de ' + valor(item, 'nome') + ' gravada.')) {
        img.classList.toggle('d-none', !endereco);
        if (endereco) img.src = endereco;
      }
    });
    li.appendChild(form);
    return li;
  }
  function mostrar() {
    const filtro = $('filtroFotos').value.trim().toUpperCase();
    $('listaFotos').replaceChildren(...itens.filter((i) => !filtro || String(valor(i, 'nome')).toUpperCase().includes(filtro)).map(linhaItem));
    if (!itens.length) $('listaFotos').appendChild(el('li', 'list-group-item text-muted', 'Nenhum item cadastrado.'));
  }
  $('filtroFotos').addEventListener('input', mostrar);
  exigirAdmin(async () => {
    itens = await tabela('itens');
    mostrar();
  });
}
