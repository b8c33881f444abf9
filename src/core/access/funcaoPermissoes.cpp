#include "core/access/funcaoPermissoes.h"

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

// Reads the row: *concede tells whether it holds the marker. False with erro set when the read
// failed (a connection that is not open fails without an error text of its own). The check runs
// at every opening of some windows (the line dialog at each scan): its statement is kept
// prepared and, on the main thread, read in the kept read transaction, which sees every grant
// committed before it.
bool lerLinha(const QSqlDatabase& db, const QString& idLinha, const QString& marcador, bool* concede, QString* erro)
{
    *concede = false;
    QVariantList linha;
    if (!db.isOpen() ||
        !formBanco().linhaPreparada(QStringLiteral("SELECT \"permissao\" FROM \"permissoes\" WHERE \"id\" = ?"),
                                    {idLinha}, &linha, erro)) {
        if (erro->trimmed().isEmpty()) *erro = QStringLiteral("banco de dados não conectado");
        return false;
    }
    *concede = !linha.isEmpty() && linha.first().toString() == marcador;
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
        QString erro;
        if (!lerLinha(db, idLinha, marcadorPermissao(idLinha, pessoa), &concedida, &erro)) {
            registrarErroLeitura(erro);
            return false;
        }
        concedida = concedePara(pessoa, concedida);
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
        const QStringList marcas(permissaoDaLinha.size(), QStringLiteral("?"));
        QVariantList ids;
        for (auto l = permissaoDaLinha.cbegin(); l != permissaoDaLinha.cend(); ++l) ids << l.key();
        // Kept prepared and read in the thread's kept read, as the single check is: a phone's
        // order asks it each time.
        QList<QVector<QVariant>> linhas;
        QString erro;
        if (!db.isOpen()
            || !formBanco().linhasPreparadas("SELECT \"id\", \"permissao\" FROM \"permissoes\" WHERE \"id\" IN (" + marcas.join(',') + ")",
                                             ids, nullptr, &linhas, &erro)) {
            registrarErroLeitura(erro.trimmed().isEmpty() ? QStringLiteral("banco de dados não conectado") : erro);
            return {};
        }
        QSet<QString> nasLinhas;
        for (const QVector<QVariant>& linha : std::as_const(linhas)) {
            const QString idLinha = linha.value(0).toString();
            if (linha.value(1).toString() == marcadorPermissao(idLinha, pessoa))
                for (const QString& p : permissaoDaLinha.value(idLinha)) nasLinhas.insert(p);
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
                         QSet<QString>* comPermissao, QString* erro)
{
    comPermissao->clear();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QHash<QString, QString> pessoaDaLinha;
    for (const QString& p : pessoas)
        if (!p.isEmpty()) pessoaDaLinha.insert(idLinhaPermissao(p, permissao, empresa), p);
    QHash<QString, bool> linhaConcede;
    for (qsizetype inicio = 0; inicio < pessoaDaLinha.size(); inicio += kValoresPorLista) {
        const QStringList ids = pessoaDaLinha.keys().mid(inicio, kValoresPorLista);
        ConsultaPreparada q(db);
        if (!q.executar("SELECT \"id\", \"permissao\" FROM \"permissoes\" WHERE \"id\" IN (" + marcasLista(ids.size()) + ")",
                        QVariantList(ids.cbegin(), ids.cend()), erro))
            return false;
        while (q.next()) {
            const QString idLinha = q.value(0).toString();
            linhaConcede.insert(idLinha, q.value(1).toString() == marcadorPermissao(idLinha, pessoaDaLinha.value(idLinha)));
        }
        q.finish();
    }
    for (auto i = pessoaDaLinha.cbegin(); i != pessoaDaLinha.cend(); ++i)
        if (concedePara(i.value(), linhaConcede.value(i.key()))) comPermissao->insert(i.value());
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
