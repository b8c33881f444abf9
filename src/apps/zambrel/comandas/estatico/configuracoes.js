// The web app's settings page (/configuracoes): the title the app shows; the other members of
// the settings object are kept as they were read.
'use strict';
document.addEventListener('DOMContentLoaded', () => {
  let configuracoes = {};
  $('formConfiguracoes').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const novas = Object.assign({}, configuracoes, { titulo: $('tituloApp').value.trim() });
    if (await gravar('/set_configuracoes', novas, 'Configurações gravadas.')) configuracoes = novas;
  });
  exigirAdmin(async () => {
    configuracoes = await lerConfiguracoes();
    $('tituloApp').value = configuracoes.titulo || '';
  });
});
