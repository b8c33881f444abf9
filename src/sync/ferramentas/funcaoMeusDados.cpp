/*
 * Loads, checks and saves the account owner's contact data over HTTP, and turns each outcome into
 * a text for the user. Load and save both ask for a renewed id token first and give up without a
 * request when there is none. The form check stands apart: the save does not call it, so the
 * caller has to run it before. The local settings change after a confirmed save and not otherwise.
 */
#include "sync/ferramentas/funcaoMeusDados.h"

#include "core/cloud/funcaoLoginFirebase.h"
#include "core/cloud/httpCliente.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {
// Each request gets a client of its own, so no state passes from one call to the next.
HttpCliente cliente()
{
    HttpCliente h;
    h.definirTempoLimite(10000, 30000);
    h.definirPrazoTotal(60000);
    h.definirLimiteResposta(256 * 1024);
    return h;
}

// The id token, renewed when near its end; empty without cloud access.
QString tokenConta()
{
    // A failed renewal becomes an empty token, which load and save report as missing cloud access
    // instead of passing the exception on.
    try {
        verificarTokenFirebase();
    } catch (const std::exception&) {
        return {};
    }
    return lerSessao(&TSessaoGlobal::firebaseIdToken);
}
}

// Both limits are outside the range: 1930-01-01 is refused, 1930-01-02 and 2019-12-31 are
// accepted.
bool nascimentoAceito(const QDate& d) { return d.isValid() && d > QDate(1930, 1, 1) && d < QDate(2020, 1, 1); }

QString urlMeusDados()
{
    QString site = lerSessao(&TSessaoGlobal::siteURL).trimmed();
    if (!site.endsWith('/')) site += '/';
    return site + QStringLiteral("central/cadastro_notifica.php");
}

bool carregarMeusDados(const QString& localId, PerfilConta* perfil, QString* erro)
{
    const QString token = tokenConta();
    if (token.isEmpty()) {
        if (erro) *erro = QStringLiteral("Sem acesso à conta na nuvem.");
        return false;
    }
    // The id is percent-encoded so that a character such as "&" cannot end the parameter. The new
    // id makes each address different, so a cached answer to an earlier load does not match.
    const QString url = urlMeusDados() + "?uid=" + QString::fromLatin1(QUrl::toPercentEncoding(localId)) + "&refresh=" + novoId();
    const RespostaHttp r = cliente().get(url, {{"Authorization", "Bearer " + token.toUtf8()}});
    if (!r.sucesso()) {
        if (erro) *erro = r.respondeu() ? QStringLiteral("HTTP %1").arg(r.status) : r.erro;
        return false;
    }
    const QJsonDocument d = QJsonDocument::fromJson(r.corpo);
    const QJsonObject o = d.object();
    // uf and municipio may be empty texts but must be present. The check comes before the first
    // write to the profile, so a failed load leaves it as the caller passed it.
    if (!d.isObject() || !o.value("uf").isString() || !o.value("municipio").isString()) {
        if (erro) *erro = QStringLiteral("Resposta inválida do serviço de dados da conta.");
        return false;
    }
    perfil->nome = o.value("nome").toString();
    perfil->telefone = soNumeros(o.value("telefone").toString());
    perfil->docfin = o.value("docfin").toString();
    perfil->chavepix = o.value("chavepix").toString();
    const QString nascimento = o.value("nascimento").toString();
    if (!nascimento.isEmpty()) {
        // A date that cannot be read or is out of range leaves nascimento untouched, so the caller
        // should pass a fresh profile.
        try {
            const QDate data = textoSQLParaData(nascimento).date();
            if (nascimentoAceito(data)) perfil->nascimento = data;
        } catch (const std::exception&) {
            // an unreadable date is not shown
        }
    }
    perfil->uf = o.value("uf").toString();
    perfil->municipio = o.value("municipio").toString();
    return true;
}

// Stops at the first failure. "(11) 98765-4321" leaves 11 digits and passes; a number of 10 digits
// is refused.
FalhaPerfil validarMeusDados(const PerfilConta& p)
{
    if (p.nome.trimmed().isEmpty()) return {QStringLiteral("Informe o seu nome completo"), QStringLiteral("nome")};
    const QString fone = soNumeros(p.telefone);
    if (fone.isEmpty()) return {QStringLiteral("Informe um telefone válido."), QStringLiteral("telefone")};
    if (fone.size() != 11) return {QStringLiteral("Informe o DDD e o número do telefone."), QStringLiteral("telefone")};
    if (!p.nascimento.isValid())
        return {QStringLiteral("Por motivos de segurança, informe a data de nascimento!\r\rEla pode ser usada para fins de "
                               "recuperação de senha e confirmação de identidade!\r\rEssa informação não será compartilhada "
                               "em nenhum outro local!"),
                QStringLiteral("nascimento")};
    return {};
}

RespostaMeusDados salvarMeusDados(const PerfilConta& p)
{
    RespostaMeusDados res;
    const QString token = tokenConta();
    if (token.isEmpty()) {
        res.mensagem = QStringLiteral("Sem acesso à conta na nuvem. Faça o login de ADMINISTRADOR e tente novamente.");
        return res;
    }
    // Name and phone are cleaned again because the check works on copies. The birth date goes out
    // with midnight, as in "1985-03-09 00:00:00.000".
    const QJsonObject corpo{
        {"email", lerINIString("Quorvel", "Firebaseemail", kArquivoConfigLocal, lerSessao(&TSessaoGlobal::firebaseEmail))},
        {"nome", p.nome.trimmed()},
        {"telefone", soNumeros(p.telefone)},
        {"docfin", p.docfin},
        {"chavepix", p.chavepix},
        {"nascimento", QDateTime(p.nascimento, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))},
        {"uf", p.uf},
        {"municipio", p.municipio},
        {"versaodesktop", obterVersaoExe()},
    };
    const RespostaHttp r = cliente().post(urlMeusDados(), QJsonDocument(corpo).toJson(QJsonDocument::Compact), "application/json",
                                          {{"Authorization", "Bearer " + token.toUtf8()}});
    // enviado stays false here, which tells a network failure from a refusal by the service.
    if (!r.respondeu()) {
        res.mensagem = r.erro;
        return res;
    }
    res.enviado = true;
    const QJsonDocument d = QJsonDocument::fromJson(r.corpo);
    if (d.isObject() && d.object().contains("sucesso")) {
        // Both signs must agree: an HTTP 500 with "sucesso" true is not saved, nor is a "sucesso"
        // that is not a JSON boolean.
        res.salvo = r.sucesso() && d.object().value("sucesso").toBool();
        res.mensagem = d.object().value("mensagem").toString();
    } else {
        res.salvo = r.sucesso();
        res.mensagem = QString::fromUtf8(r.corpo).trimmed();
    }
    if (res.mensagem.isEmpty())
        res.mensagem = res.salvo ? QStringLiteral("Dados atualizados.") : QStringLiteral("O serviço não salvou os dados (HTTP %1).").arg(r.status);
    if (res.salvo) gravarINIString("MeusDados", "atualizado", "sim", kArquivoConfigLocal);
    return res;
}
