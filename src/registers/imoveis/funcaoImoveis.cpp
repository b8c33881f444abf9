/*
 * Builds the queries for the property list and for the places of one property, and changes the
 * selected property in the session, the INI file and the open windows.
 */
#include "registers/imoveis/funcaoImoveis.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/session/notificacaoSessao.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"

ConsultaSQL consultaImoveis(const FiltroImoveis& f)
{
    FiltroSQL filtro;
    filtro.maior("i.status", kStatusExcluido);
    if (!f.empresaId.isEmpty()) filtro.igualOuVazio("i.empresaid", f.empresaId);
    if (!f.proprietarioId.isEmpty()) filtro.igual("i.proprietarioid", f.proprietarioId);
    // Combined with the condition above, asking for the removed status itself lists nothing.
    filtro.igual("i.status", f.status);
    filtro.contem({"i.nome", "i.descricao"}, f.texto);
    return filtro.montar(QStringLiteral("SELECT (SELECT p.\"nome\" FROM \"pessoas\" p WHERE p.\"id\" = i.\"proprietarioid\") "
                                        "AS \"proprietarionome\", i.* FROM \"imoveis\" i"),
                         QStringLiteral(" ORDER BY i.\"nome\""));
}

ConsultaSQL consultaLocaisDoImovel(const QString& imovelId, int tipo)
{
    FiltroSQL filtro;
    // The property is always part of the filter, unlike in consultaComodos, where an empty one
    // means every property.
    filtro.igual("l.tipo", tipo).maior("l.status", -1).igual("l.imovelid", imovelId);
    return filtro.montar(QStringLiteral("SELECT l.* FROM \"locais\" l"), QStringLiteral(" ORDER BY l.\"nome\""));
}

void selecionarImovel(const QString& id, const QString& nome)
{
    // The session gets id and name before the notice goes out, so a window that reads the session
    // on that notice finds the new property.
    gravarSessao(&TSessaoGlobal::imovelId, id);
    gravarSessao(&TSessaoGlobal::imovelNome, nome);
    gravarINIString("Quorvel", "imovel_selecionado_id", id, kArquivoConfigLocal);
    gravarINIString("Quorvel", "imovel_selecionado_nome", nome, kArquivoConfigLocal);
    notificacaoSessao().avisarImovelTrocado(id);
}
