/*
 * Decides whether a login may go on by comparing the stamp it holds with one worked out afresh
 * from the stored password. For one person, conferirAcessoPessoa reads the row through
 * lerPessoaAcesso, then weighs the read's outcome, the person's status and the stamp, in that
 * order. For a group, pessoasComPermissaoECarimbo reads on the caller's connection and leaves the
 * comparison to the caller. Both ways make their stamps with carimboAcesso, so they can be
 * compared with each other.
 */
#include "servers/comum/acessoServidor.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "servers/comum/tokensServidor.h"

#include <sodium.h>

// Besides being an answer list, this sets the shape of the statement in lerPessoaAcesso: each
// entry adds one condition and two bound values. The text also goes into idLinhaPermissao, so it
// must match the right's text exactly.
const QStringList& permissoesMovel()
{
    static const QStringList lista{"Enviar Pedido do Móvel",
                                   "Receber Valores A Vista do Móvel",
                                   "Receber Valores A Prazo do Móvel",
                                   "Alterar Status para PRODUZIDO",
                                   "Alterar Status para ENTREGUE",
                                   "Consultar Todas Entregas",
                                   "Alterar Status da Entrega",
                                   "Assumir Entrega",
                                   "Abrir Caixas",
                                   "Fechar Caixas",
                                   "Fechar Caixas com Vendas Pendentes",
                                   "Cadastrar Lançamentos Financeiros",
                                   "Editar Lançamentos Financeiros",
                                   "Pesquisar Lançamentos Financeiros",
                                   "Remover Item Adicionado",
                                   "Cancelar Negociação",
                                   "Excluir Lançamentos Financeiros",
                                   "Cadastrar Itens"};
    return lista;
}

QString carimboAcesso(const QString& carimboDaSenha)
{
    if (carimboDaSenha.isEmpty()) return {};
    const QByteArray segredo = segredoTokens();
    if (segredo.isEmpty()) return QStringLiteral("-"); // matches no stamp: the login is refused, never let through
    // The HMAC-SHA-256 result has 32 bytes, of which the first 12 are kept; in base64 they make
    // exactly 16 characters. The key is read as 32 bytes whatever the size of segredo, so the
    // secret must have at least that many.
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    // The prefix is part of the stamp: changing it makes the stamps held by open logins stop
    // matching.
    const QByteArray texto = "carimbo:" + carimboDaSenha.toLatin1();
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(mac.data()), reinterpret_cast<const unsigned char*>(texto.constData()),
                           size_t(texto.size()), reinterpret_cast<const unsigned char*>(segredo.constData()));
    return QString::fromLatin1(mac.left(12).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString carimboAcessoConta() { return carimboAcesso(carimboSenhaConta()); }

// The result starts as Falhou and is changed only once there is an answer, so a read that failed
// is not mistaken for an inactive person.
PessoaAcesso lerPessoaAcesso(const QString& pessoaId, QString* erro)
{
    PessoaAcesso p;
    if (pessoaId.isEmpty()) {
        p.situacao = SituacaoPessoa::Inativa;
        return p;
    }
    // The phones' rights in the selected company are counted beside the person's row: a right is
    // held when its row (by its key) carries its marker (funcaoPermissoes.h). One row comes back,
    // read in the same call that runs the statement.
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // The values must follow the order of the question marks: id and marker for each of the 18
    // rights, then the person's id, 37 in all.
    QVariantList valores;
    for (const QString& direito : permissoesMovel()) {
        const QString id = idLinhaPermissao(pessoaId, direito, empresa);
        valores << id << marcadorPermissao(id, pessoaId);
    }
    valores << pessoaId;
    // Built once, so each call sends the same text and the prepared statement can be reused. The
    // count is a subselect, so a person without rights still gives a row, with 0.
    static const QString sql = [] {
        const QStringList marcas(permissoesMovel().size(), QStringLiteral("(x.\"id\" = ? AND x.\"permissao\" = ?)"));
        return QStringLiteral("SELECT p.\"status\", p.\"senha\", (SELECT COUNT(*) FROM \"permissoes\" x WHERE %1) "
                              "FROM \"pessoas\" p WHERE p.\"id\" = ?")
            .arg(marcas.join(QStringLiteral(" OR ")));
    }();
    QVariantList linha;
    QString motivo;
    if (!formBanco().linhaPreparada(sql, valores, &linha, &motivo)) {
        if (erro) *erro = motivo.trimmed().isEmpty() ? formBanco().ultimoErro() : motivo;
        return p;
    }
    // No row, a null status and any status other than 1 all end here as inactive.
    if (linha.isEmpty() || linha.value(0).toInt() != 1) {
        p.situacao = SituacaoPessoa::Inativa;
        return p;
    }
    p.situacao = SituacaoPessoa::Ativa;
    p.carimbo = carimboAcesso(carimboSenha(linha.value(1).toString()));
    p.equipe = linha.value(2).toLongLong() > 0;
    return p;
}

AcessoPessoa conferirAcessoPessoa(const QString& pessoaId, const QString& carimbo, bool* equipe, QString* erro)
{
    const PessoaAcesso p = lerPessoaAcesso(pessoaId, erro);
    // Written before the checks, so the caller gets a value whatever the outcome: false for a
    // failed read or an inactive person, the real one for a changed password.
    if (equipe) *equipe = p.equipe;
    if (p.situacao == SituacaoPessoa::Falhou) return AcessoPessoa::Falhou;
    if (p.situacao == SituacaoPessoa::Inativa) return AcessoPessoa::Inativa;
    if (!carimboDoAcessoConfere(p.carimbo, carimbo)) return AcessoPessoa::SenhaTrocada;
    return AcessoPessoa::Valido;
}

bool carimboDoAcessoConfere(const QString& atual, const QString& doLogin)
{
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // sides. Latin-1 gives one byte per QChar, so the QString size is also the byte count.
    return atual.size() == doLogin.size()
           && sodium_memcmp(atual.toLatin1().constData(), doLogin.toLatin1().constData(), size_t(doLogin.size())) == 0;
}

bool pessoasComPermissaoECarimbo(const QSqlDatabase& db, const QString& permissao, const QStringList& pessoas,
                                 QSet<QString>* comPermissao, QHash<QString, QString>* carimbos, QString* erro)
{
    // The same call that finds the holders of the right fills in the stored passwords, keyed by
    // person. Only the stamps made from them leave this method; someone missing from senhas gets
    // no entry in carimbos.
    QHash<QString, QString> senhas;
    // Emptied before the read, so a failure leaves no stamps of an earlier call behind.
    carimbos->clear();
    if (!pessoasComPermissao(db, permissao, pessoas, comPermissao, erro, &senhas)) return false;
    for (auto i = senhas.cbegin(); i != senhas.cend(); ++i) carimbos->insert(i.key(), carimboAcesso(carimboSenha(i.value())));
    return true;
}

QString mensagemAcessoEncerrado()
{
    return QStringLiteral("Seu acesso foi encerrado: o cadastro está inativo ou a empresa do servidor mudou. Faça o login novamente.");
}

QString mensagemSenhaAlterada()
{
    return QStringLiteral("Sua senha foi alterada depois deste login. Faça o login novamente com a senha nova.");
}
