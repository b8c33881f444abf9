#include "core/access/funcaoPermissoes.h"

#include "core/access/funcaoSessaoFuncionario.h"
#include "core/records/statusRegistro.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/funcaoLog.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>
#include <optional>

namespace {
QString md5(const QString& t) { return gerarMD5(t, 1); }

bool foraDeProducao() { return SessaoGlobal.modoProducao.load() != 1; }

// The connection for a check or a grant. Outside production the reason it is missing is
// told to the user (support sees it); the caller goes on and the read then fails.
QSqlDatabase conexao(const QString& permissao)
{
    if (!formBanco().configurado()) {
        if (foraDeProducao()) mensagens().avisar("Banco de Dados não carregado..\r" + permissao);
        return formBanco().Banco();
    }
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen() && foraDeProducao())
        mensagens().avisar("E32 => " + permissao + "\r" + formBanco().ultimoErro());
    return db;
}

void registrarErroLeitura(const QString& erro)
{
    if (foraDeProducao()) gravarLog("Permissão 63: \r" + erro, QStringLiteral("erro_63_permissao"), QStringLiteral("\\"));
}

// The person's own row as the rights read found it.
struct PessoaLida
{
    bool lida = false;
    QVariant status;
    QString senha;
};

// The rows of the rights asked and the person's own row, in one statement (each by its primary
// key, the person's marked by its first column): a right is the person's only while she is
// active, and her status comes with the rights at no further round trip. The check runs at
// every opening of some windows (the line dialog at each scan) and for every phone order: its
// statement is kept prepared and, on the main thread, read in the kept read transaction, which
// sees every grant and every change of the person committed before it. linhasConcedem gets the
// ids of the rows that hold the person's marker. False with erro set when the read failed (a
// connection that is not open fails without an error text of its own).
bool lerDireitosEPessoa(const QSqlDatabase& db, const QString& pessoa, const QStringList& idsLinhas,
                        QSet<QString>* linhasConcedem, PessoaLida* p, QString* erro)
{
    const auto falhou = [erro] {
        if (erro->trimmed().isEmpty()) *erro = QStringLiteral("banco de dados não conectado");
        return false;
    };
    if (idsLinhas.size() == 1) {
        // One right (the single check): both rows joined to the one row of the database's own
        // table, read by the server in the same call as the statement runs, as the check always
        // was (the main database is Firebird's).
        QVariantList linha;
        if (!db.isOpen() ||
            !formBanco().linhaPreparada(
                QStringLiteral("SELECT m.\"permissao\", p.\"id\", p.\"status\", p.\"senha\" FROM RDB$DATABASE "
                               "LEFT JOIN \"permissoes\" m ON m.\"id\" = ? LEFT JOIN \"pessoas\" p ON p.\"id\" = ?"),
                {idsLinhas.first(), pessoa}, &linha, erro))
            return falhou();
        if (linha.value(0).toString() == marcadorPermissao(idsLinhas.first(), pessoa)) linhasConcedem->insert(idsLinhas.first());
        p->lida = !linha.value(1).isNull();
        p->status = linha.value(2);
        p->senha = linha.value(3).toString();
        return true;
    }
    QList<QVector<QVariant>> linhas;
    QVariantList valores(idsLinhas.cbegin(), idsLinhas.cend());
    valores << pessoa;
    const QString sql =
        "SELECT 1, \"id\", \"permissao\", CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(50)) FROM \"permissoes\" "
        "WHERE \"id\" IN (" + marcasLista(idsLinhas.size()) + ") UNION ALL "
        "SELECT 2, \"id\", CAST(NULL AS VARCHAR(32)), \"status\", \"senha\" FROM \"pessoas\" WHERE \"id\" = ?";
    if (!db.isOpen() || !formBanco().linhasPreparadas(sql, valores, nullptr, &linhas, erro)) return falhou();
    for (const QVector<QVariant>& l : std::as_const(linhas)) {
        if (l.value(0).toInt() == 2) {
            p->lida = true;
            p->status = l.value(3);
            p->senha = l.value(4).toString();
        } else if (l.value(2).toString() == marcadorPermissao(l.value(1).toString(), pessoa)) {
            linhasConcedem->insert(l.value(1).toString());
        }
    }
    return true;
}

bool ativa(const QVariant& status) { return !status.isNull() && status.toInt() == kStatusAtivo; }

// Why the person holds no right now whatever her rows say, if she does not: her row is not
// active; or she is the session's user, logged in by the employee login, and her row is gone or
// her password is no longer the one she logged in with. The administrator always holds them.
std::optional<FimSessao> impedimento(const QString& pessoa, const PessoaLida& p)
{
    if (ehAdministrador(pessoa)) return std::nullopt;
    if (p.lida && !ativa(p.status)) return FimSessao::CadastroInativo;
    QString usuario, senhaSessao;
    {
        QMutexLocker l(&travaSessao());
        usuario = SessaoGlobal.usuarioId;
        senhaSessao = SessaoGlobal.usuarioSenha;
    }
    if (pessoa != usuario || senhaSessao.isEmpty()) return std::nullopt;
    if (!p.lida) return FimSessao::CadastroInativo;
    if (p.senha != senhaSessao) return FimSessao::SenhaAlterada;
    return std::nullopt;
}

// The rights of the list (row id -> the rights stored in it) that the person holds now, read in
// one statement. A person who may hold none ends her session when it is the session's (told
// there; *encerrada set), and holds none. False with erro when the read failed.
bool direitosDaPessoa(const QSqlDatabase& db, const QString& pessoa, const QHash<QString, QStringList>& permissaoDaLinha,
                      QSet<QString>* nasLinhas, bool* encerrada, QString* erro)
{
    *encerrada = false;
    QSet<QString> linhasConcedem;
    PessoaLida p;
    if (!lerDireitosEPessoa(db, pessoa, permissaoDaLinha.keys(), &linhasConcedem, &p, erro)) return false;
    if (const std::optional<FimSessao> fim = impedimento(pessoa, p)) {
        *encerrada = encerrarSessaoFuncionario(pessoa, *fim);
        return true;
    }
    for (const QString& idLinha : std::as_const(linhasConcedem))
        for (const QString& direito : permissaoDaLinha.value(idLinha)) nasLinhas->insert(direito);
    return true;
}
}

namespace {
// Whether the row read for the person grants: the administrator holds every right, nobody
// logged in none.
bool concedePara(const QString& pessoa, bool linhaConcede)
{
    if (pessoa.isEmpty()) return false;
    return linhaConcede || ehAdministrador(pessoa);
}
}

QString chavePermissao(const QString& permissao)
{
    QString k = removerAcentos(permissao);
    for (QChar& c : k)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    k.remove(u' ');
    return k;
}

QString idLinhaPermissao(const QString& pessoaId, const QString& permissao, const QString& empresaId)
{
    return md5(md5(pessoaId) + md5(chavePermissao(permissao)) + empresaId);
}

QString marcadorPermissao(const QString& idLinha, const QString& pessoaId) { return md5(idLinha + pessoaId); }

bool verificarPermissao(const QString& permissao, bool mostrarMensagem, const QString& pessoaId)
{
    const QString pessoa = pessoaId.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : pessoaId;
    QSqlDatabase db = conexao(permissao);

    bool concedida = false;
    try {
        const QString idLinha = idLinhaPermissao(pessoa, permissao, lerSessao(&TSessaoGlobal::empresaId));
        QSet<QString> nasLinhas;
        bool encerrada = false;
        QString erro;
        if (!direitosDaPessoa(db, pessoa, {{idLinha, {permissao}}}, &nasLinhas, &encerrada, &erro)) {
            registrarErroLeitura(erro);
            return false;
        }
        if (encerrada) return false; // she was told why her session ended
        concedida = concedePara(pessoa, nasLinhas.contains(permissao));
        if (!concedida && mostrarMensagem) avisarSemPermissao(permissao);
    } catch (const std::exception& e) {
        registrarErroLeitura(QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        registrarErroLeitura(QStringLiteral("erro desconhecido"));
        return false;
    }
    return concedida;
}

bool permissaoGravada(const QString& pessoaId, Permissao permissao)
{
    const QString texto = textoPermissao(permissao);
    try {
        const QString idLinha = idLinhaPermissao(pessoaId, texto, lerSessao(&TSessaoGlobal::empresaId));
        QSet<QString> linhasConcedem;
        PessoaLida p;
        QString erro;
        if (!lerDireitosEPessoa(conexao(texto), pessoaId, {idLinha}, &linhasConcedem, &p, &erro)) {
            registrarErroLeitura(erro);
            return false;
        }
        return concedePara(pessoaId, linhasConcedem.contains(idLinha));
    } catch (...) {
        return false;
    }
}

QString mensagemSemPermissao(const QString& permissao)
{
    return "Você não tem permissão para \"" + permissao +
           "\"\r\rCaso precise dessa permissão fale com o Administrador do Sistema!";
}

void avisarSemPermissao(const QString& permissao) { mensagens().avisar(mensagemSemPermissao(permissao)); }

QSet<QString> permissoesConcedidas(const QStringList& permissoes, const QString& pessoaId, bool* lido)
{
    if (lido) *lido = false;
    QSet<QString> concedidas;
    const QString pessoa = pessoaId.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : pessoaId;
    if (permissoes.isEmpty()) {
        if (lido) *lido = true;
        return concedidas;
    }
    QSqlDatabase db = conexao(permissoes.join(QStringLiteral(", ")));
    try {
        const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
        // Row id -> the rights of the list stored in it (texts that differ only in accents,
        // case or blanks share one row).
        QHash<QString, QStringList> permissaoDaLinha;
        for (const QString& p : permissoes) permissaoDaLinha[idLinhaPermissao(pessoa, p, empresa)] << p;
        // Kept prepared and read in the thread's kept read, as the single check is: a phone's
        // order asks it each time.
        QSet<QString> nasLinhas;
        bool encerrada = false;
        QString erro;
        if (!direitosDaPessoa(db, pessoa, permissaoDaLinha, &nasLinhas, &encerrada, &erro)) {
            registrarErroLeitura(erro);
            return {};
        }
        for (const QString& p : permissoes)
            if (concedePara(pessoa, nasLinhas.contains(p))) concedidas.insert(p);
        if (lido) *lido = true;
    } catch (const std::exception& e) {
        registrarErroLeitura(QString::fromUtf8(e.what()));
        return {};
    } catch (...) {
        registrarErroLeitura(QStringLiteral("erro desconhecido"));
        return {};
    }
    return concedidas;
}

bool pessoasComPermissao(const QSqlDatabase& db, const QString& permissao, const QStringList& pessoas,
                         QSet<QString>* comPermissao, QString* erro, QHash<QString, QString>* senhas)
{
    comPermissao->clear();
    if (senhas) senhas->clear();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QHash<QString, QString> pessoaDaLinha;
    for (const QString& p : pessoas)
        if (!p.isEmpty()) pessoaDaLinha.insert(idLinhaPermissao(p, permissao, empresa), p);
    QHash<QString, bool> linhaConcede;
    QSet<QString> inativas;
    // The rows and their people's own rows in one statement: an inactive person holds none.
    const QStringList todas = pessoaDaLinha.keys();
    for (qsizetype inicio = 0; inicio < todas.size(); inicio += kValoresPorLista / 2) {
        const QStringList ids = todas.mid(inicio, kValoresPorLista / 2);
        QVariantList valores(ids.cbegin(), ids.cend());
        for (const QString& id : ids) valores << pessoaDaLinha.value(id);
        ConsultaPreparada q(db);
        if (!q.executar("SELECT 1, \"id\", \"permissao\", CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(1)) FROM \"permissoes\" "
                        "WHERE \"id\" IN (" + marcasLista(ids.size()) + ") UNION ALL SELECT 2, \"id\", CAST(NULL AS VARCHAR(32)), "
                        "\"status\", \"senha\" FROM \"pessoas\" WHERE \"id\" IN (" + marcasLista(ids.size()) + ")",
                        valores, erro))
            return false;
        while (q.next()) {
            const QString id = q.value(1).toString();
            if (q.value(0).toInt() == 2) {
                if (!ativa(q.value(3))) inativas.insert(id);
                if (senhas) senhas->insert(id, q.value(4).toString());
                continue;
            }
            linhaConcede.insert(id, q.value(2).toString() == marcadorPermissao(id, pessoaDaLinha.value(id)));
        }
        q.finish();
    }
    for (auto i = pessoaDaLinha.cbegin(); i != pessoaDaLinha.cend(); ++i)
        if ((!inativas.contains(i.value()) || ehAdministrador(i.value())) && concedePara(i.value(), linhaConcede.value(i.key())))
            comPermissao->insert(i.value());
    return true;
}

bool exigirPermissao(const QString& permissao, bool mostrarMensagem, QObject* janela)
{
    bool concedida = false;
    try {
        concedida = verificarPermissao(permissao, mostrarMensagem);
    } catch (...) {
        concedida = false;
    }
    if (!concedida && janela) QMetaObject::invokeMethod(janela, "close", Qt::QueuedConnection);
    return concedida;
}

bool gravarPermissao(const QString& pessoaId, const QString& permissao, bool conceder, QString* erro)
{
    auto falha = [erro](const QString& motivo) {
        if (erro) *erro = motivo.trimmed().isEmpty() ? QStringLiteral("banco de dados não conectado") : motivo;
        return false;
    };
    try {
        QSqlDatabase db = conexao(permissao);
        const QString idLinha = idLinhaPermissao(pessoaId, permissao, lerSessao(&TSessaoGlobal::empresaId));
        const QString valor = conceder ? marcadorPermissao(idLinha, pessoaId) : QString::fromLatin1(kPermissaoRevogada);

        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"permissoes\" WHERE \"id\" = ?")))
            return falha(q.lastError().text());
        q.addBindValue(idLinha);
        if (!q.exec() || !q.next()) return falha(q.lastError().text());
        const bool existe = q.value(0).toInt() > 0;
        q.finish();

        QString motivo;
        const QVariantMap campos{{QStringLiteral("funcionarioid"), pessoaId}, {QStringLiteral("permissao"), valor}};
        if (existe) return atualizarLinha(db, QStringLiteral("permissoes"), idLinha, campos, &motivo) || falha(motivo);
        if (!conceder) return true; // a right never granted stays without a row
        QVariantMap novo = campos;
        novo.insert(QStringLiteral("id"), idLinha);
        return !inserirLinha(db, QStringLiteral("permissoes"), novo, &motivo).isEmpty() || falha(motivo);
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    } catch (...) {
        return falha(QStringLiteral("erro desconhecido"));
    }
}

bool verificarPermissao(Permissao permissao, bool mostrarMensagem, const QString& pessoaId)
{
    return verificarPermissao(textoPermissao(permissao), mostrarMensagem, pessoaId);
}

bool exigirPermissao(Permissao permissao, bool mostrarMensagem, QObject* janela)
{
    return exigirPermissao(textoPermissao(permissao), mostrarMensagem, janela);
}

bool gravarPermissao(const QString& pessoaId, Permissao permissao, bool conceder, QString* erro)
{
    return gravarPermissao(pessoaId, textoPermissao(permissao), conceder, erro);
}
