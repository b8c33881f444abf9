#include "servers/zambrel/escritasZambrel.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/access/tabelaPermissoes.h"
#include "finance/caixas/funcaoCaixas.h"
#include "platform/pastaPrograma.h"
#include "registers/direitosCadastros.h"
#include "sales/comandas/funcaoComandas.h"
#include "servers/comum/limiteTentativas.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/parametrosRequisicao.h"
#include "servers/zambrel/camposZambrel.h"
#include "servers/zambrel/loginZambrel.h"
#include "servers/zambrel/tabelasZambrel.h"
#include "sync/funcaoSyncFormato.h"
#include "sync/funcaoSyncRecebe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kCadastrarItens = QStringLiteral("Cadastrar Itens");
const QString kMaisNovo = QStringLiteral("Este registro foi alterado em outro lugar depois que você o abriu; a versão mais "
                                         "recente foi mantida. Atualize a tela e refaça a alteração.");

// Tables with a company column: the row is the selected company's.
const QSet<QString> kComEmpresa{"caixas", "categorias", "comandas", "locais", "itens", "pessoas"};

// What the owner row of a child row must be: the parent table, the posted column that names it.
struct Dono
{
    const char* tabela;
    const char* coluna;
};
std::optional<Dono> donoDe(const QString& tabela)
{
    if (tabela == QLatin1String("itensprecos")) return Dono{"itens", "itemid"};
    if (tabela == QLatin1String("itensinsumos")) return Dono{"itensprecos", "precoid"};
    if (tabela == QLatin1String("complementos")) return Dono{"categorias", "categoriaid"};
    return std::nullopt;
}

QString empresa() { return lerSessao(&TSessaoGlobal::empresaId); }

bool lerUma(const QSqlDatabase& db, const QString& sql, const QVariantList& valores, QVariantList* linha, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    linha->clear();
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) *linha << q.value(i);
    return true;
}

// Whether a row of that table with that id is the selected company's (through its parents for
// prices, ingredients and complements); a missing row is nobody's.
bool daEmpresa(const QSqlDatabase& db, const QString& tabela, const QString& id, bool* existe, QString* erro)
{
    static const QHash<QString, QString> sql{
        {"itens", "SELECT \"empresaid\" FROM \"itens\" WHERE \"id\" = ?"},
        {"categorias", "SELECT \"empresaid\" FROM \"categorias\" WHERE \"id\" = ?"},
        {"itensprecos", "SELECT i.\"empresaid\" FROM \"itensprecos\" p LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE p.\"id\" = ?"},
    };
    QVariantList linha;
    if (!lerUma(db, sql.value(tabela), {id}, &linha, erro)) return false;
    *existe = !linha.isEmpty();
    return *existe && linha[0].toString() == empresa();
}

// The status a row posts, in whatever form of number it came; nothing when it posts none.
// *invalido when it posts one that is not a whole number.
std::optional<qint64> statusPostado(const QJsonObject& documento, bool* invalido)
{
    *invalido = false;
    if (!documento.contains("status")) return std::nullopt;
    if (const auto i = inteiroCampo(documento, "status")) return i;
    bool ok = false;
    if (const auto t = textoCampo(documento, "status")) {
        const qint64 n = t->trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    if (const auto d = numeroCampo(documento, "status"); d && *d == qint64(*d)) return qint64(*d);
    *invalido = true;
    return std::nullopt;
}
}

DireitosCadastros direitosDoToken(const DadosToken& quem)
{
    return quem.perfil == QLatin1String("admin") ? DireitosCadastros::administrador() : DireitosCadastros(quem.pessoa);
}

ResultadoDocumento gravarDocumentoZambrel(QSqlDatabase& db, const QString& tabela, const QJsonObject& postado,
                                          const QStringList& colunas, QString* erro, DireitosCadastros* direitos,
                                          QSet<QString>* criados)
{
    QString motivo;
    const auto recusar = [&](const QString& m) {
        if (erro) *erro = m;
        return ResultadoDocumento::Recusado;
    };
    const auto falhar = [&] {
        if (erro) *erro = motivo;
        return ResultadoDocumento::Falhou;
    };
    const QString id = textoCampo(postado, "id").value_or(QString());
    if (!idValido(id) || id.size() > 32) return recusar(QStringLiteral("Registro sem identificação válida."));

    QJsonObject campos{{"id", QJsonObject{{"stringValue", id}}}};
    if (postado.contains("dataupdate")) campos.insert("dataupdate", postado.value("dataupdate"));
    for (const QString& c : colunas) {
        if (!postado.contains(c)) continue;
        const QJsonValue v = postado.value(c);
        if (!v.isObject()) return recusar("O campo " + c + " está em formato inválido.");
        const int tamanho = tamanhoColuna(tabela, c);
        if (const auto t = textoCampo(postado, c); t && tamanho > 0 && t->size() > tamanho)
            return recusar(QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(c).arg(tamanho));
        campos.insert(c, v);
    }

    // The stored row: whose it is and how recent.
    QVariantList gravado;
    const bool comEmpresa = kComEmpresa.contains(tabela);
    const QString sql = "SELECT \"dataupdate\"" + QString(comEmpresa ? ", \"empresaid\"" : "") + " FROM \"" + tabela + "\" WHERE \"id\" = ?";
    if (!lerUma(db, sql, {id}, &gravado, &motivo)) return falhar();
    if (comEmpresa) {
        if (!gravado.isEmpty() && !gravado[1].toString().isEmpty() && gravado[1].toString() != empresa())
            return recusar(QStringLiteral("Este registro pertence a outra empresa."));
    }
    // A stored row of the guarded registers, as it stands in this transaction.
    if (!gravado.isEmpty()) {
        QString recusa;
        bool statusInvalido = false;
        const std::optional<qint64> status = statusPostado(campos, &statusInvalido);
        // A stored item or price posted below zero is removed, as the desktop's removal does.
        const bool remove = status && *status < 0;
        if ((tabela == QLatin1String("itens") || tabela == QLatin1String("itensprecos")) && remove)
            recusa = direitos ? direitos->recusaExclusaoItem() : mensagemSemPermissao(textoPermissao(Permissao::ExcluirItens));
        else if (tabela == QLatin1String("itens") || tabela == QLatin1String("itensprecos") || tabela == QLatin1String("itensinsumos"))
            recusa = direitos ? direitos->recusaItem(true) : mensagemSemPermissao(textoPermissao(Permissao::EditarItens));
        else if (tabela == QLatin1String("pessoas"))
            recusa = direitos ? direitos->recusaPessoa(id) : mensagemSemPermissao(textoPermissao(Permissao::EditarPessoas));
        if (!recusa.isEmpty()) return recusar(recusa);
    }
    if (comEmpresa) {
        campos.insert("empresaid", QJsonObject{{"stringValue", empresa()}});
    }
    if (const std::optional<Dono> dono = donoDe(tabela)) {
        // The parent named now, or the one the stored row already has.
        QString pai = textoCampo(campos, dono->coluna).value_or(QString());
        if (pai.isEmpty() && !gravado.isEmpty()) {
            QVariantList l;
            if (!lerUma(db, "SELECT \"" + QString(dono->coluna) + "\" FROM \"" + tabela + "\" WHERE \"id\" = ?", {id}, &l, &motivo))
                return falhar();
            pai = l.value(0).toString();
        }
        bool existe = false;
        if (!daEmpresa(db, dono->tabela, pai, &existe, &motivo)) {
            if (!motivo.isEmpty()) return falhar();
            return recusar(existe ? QStringLiteral("Este registro pertence a outra empresa.")
                                  : QStringLiteral("O registro a que este pertence não foi encontrado."));
        }
        // A new price of a stored item, or a new ingredient of a stored price, changes what that
        // item sells for or takes from stock: an edit of it, unless its parent is new in this
        // same post.
        const bool deItem = tabela == QLatin1String("itensprecos") || tabela == QLatin1String("itensinsumos");
        if (deItem && gravado.isEmpty() && !(criados && criados->contains(QString::fromLatin1(dono->tabela) + u'/' + pai))) {
            const QString recusa = direitos ? direitos->recusaItem(true) : mensagemSemPermissao(textoPermissao(Permissao::EditarItens));
            if (!recusa.isEmpty()) return recusar(recusa);
        }
    }
    const QDateTime postadoEm = dataupdateDocumento(campos);
    if (!gravado.isEmpty() && gravado[0].toDateTime().isValid()) {
        const QDateTime guardado = dataUTC(gravado[0].toDateTime());
        if (postadoEm.isValid() && guardado > postadoEm) {
            // The conflict rule keeps the newer row and queues it for upload.
            if (!FirebaseToDb(db, tabela, campos, 0, &motivo)) return falhar();
            return ResultadoDocumento::MantidoMaisNovo;
        }
    }
    // The database's own text reaches the transaction: a row another phone is saving at this
    // moment is a conflict that is run again, not a failure.
    if (!FirebaseToDb(db, tabela, campos, 0, &motivo)) {
        if (motivo.isEmpty()) motivo = QStringLiteral("o registro não pôde ser gravado");
        return falhar();
    }
    if (criados && gravado.isEmpty()) criados->insert(tabela + QLatin1Char('/') + id);
    return ResultadoDocumento::Gravado;
}

namespace {
void responder(httplib::Response& res, int status, int code, const QString& mensagem, const char* nomeCodigo = "code")
{
    res.status = status;
    res.set_content(respostaEscrita(code, mensagem, {}, nomeCodigo).toStdString(), kTipoJSON);
}

// Staff with every right of the list, read in one query (the administrator holds every right).
bool exigirDireitos(const DadosToken& quem, const QStringList& direitos, httplib::Response& res)
{
    if (quem.perfil == QLatin1String("admin")) return true;
    QSet<QString> concedidas;
    bool lido = true;
    if (quem.perfil == QLatin1String("funcionario")) concedidas = permissoesConcedidas(direitos, quem.pessoa, &lido);
    if (!lido) {
        responder(res, 500, 404, QStringLiteral("Não foi possível conferir suas permissões. Tente novamente."));
        return false;
    }
    for (const QString& d : direitos)
        if (!concedidas.contains(d)) {
            responder(res, 403, 404, "Você não tem permissão para \"" + d + "\".");
            return false;
        }
    return true;
}

// Staff with the right (the administrator holds every right).
bool exigirDireito(const DadosToken& quem, const QString& direito, httplib::Response& res)
{
    return exigirDireitos(quem, {direito}, res);
}

// The rights the desktop asks for the rows posted to a register of its own: its removal (a
// status below zero) asks the removal right, any other change the register's right.
using DireitosDosDocumentos = std::function<QStringList(const QList<QJsonObject>&)>;
DireitosDosDocumentos direitosCadastro(QString cadastrar, QString excluir)
{
    return [=](const QList<QJsonObject>& documentos) {
        bool remove = false, altera = false;
        for (const QJsonObject& d : documentos) {
            bool invalido = false;
            const std::optional<qint64> status = statusPostado(d, &invalido);
            if (status && *status < 0) remove = true;
            else altera = true;
        }
        QStringList l;
        // Nothing posted is refused as a change would be.
        if (altera || documentos.isEmpty()) l << cadastrar;
        if (remove) l << excluir;
        return l;
    };
}
DireitosDosDocumentos direitoUnico(QString direito)
{
    return [=](const QList<QJsonObject>&) { return QStringList{direito}; };
}

// As Transacao; and when two phones create the same new row at once, the second
// insert meets the first one's key once it committed: run again, it finds the row and updates it
// (the later save wins), as two saves of a row that existed do.
bool emTransacaoGravandoNovas(QSqlDatabase db, const std::function<bool(QSqlDatabase&, QString*)>& passos, QString* erro)
{
    for (int tentativa = 0;; ++tentativa) {
        QString motivo;
        if (Transacao{}.executar(db, passos, &motivo)) return true;
        if (tentativa < 3 && falhaDoServidor(motivo).chaveDuplicada) continue;
        if (erro) *erro = motivo;
        return false;
    }
}

struct Textos
{
    QString gravado, naoGravado, semCorpo;
    QString gravadoNovo; // a row that did not exist yet; empty: gravado
};

// A register's rule checked on each row a route wrote, in the route's transaction (the row's
// id): the refusal for the phone, empty when the row may stand; erroBanco when it is the
// database's failure instead.
using ConferenciaLinha = std::function<QString(QSqlDatabase&, const QString& id, bool* erroBanco)>;

// Writes the documents of a route in one transaction; answers as the route's texts say.
void gravarTodos(httplib::Response& res, const QString& tabela, const QList<QJsonObject>& documentos, const QStringList& colunas,
                 const Textos& t, const ConferenciaLinha& conferir = {})
{
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) {
        registrarErroServidor("Gravação em " + tabela + ": banco de dados não conectado: " + formBanco().ultimoErro());
        return responder(res, 503, 404, t.naoGravado + " O banco de dados não está disponível.");
    }
    ResultadoDocumento pior = ResultadoDocumento::Gravado;
    QString motivo;
    const bool ok = emTransacaoGravandoNovas(db, [&](QSqlDatabase& b, QString* e) {
        pior = ResultadoDocumento::Gravado;
        for (const QJsonObject& d : documentos) {
            const ResultadoDocumento r = gravarDocumentoZambrel(b, tabela, d, colunas, e);
            if (r == ResultadoDocumento::Recusado || r == ResultadoDocumento::Falhou) {
                pior = r;
                return false;
            }
            if (r == ResultadoDocumento::MantidoMaisNovo) pior = r;
            if (conferir && r == ResultadoDocumento::Gravado) {
                bool erroBanco = false;
                const QString recusa = conferir(b, textoCampo(d, "id").value_or(QString()), &erroBanco);
                if (!recusa.isEmpty()) {
                    pior = erroBanco ? ResultadoDocumento::Falhou : ResultadoDocumento::Recusado;
                    *e = recusa;
                    return false;
                }
            }
        }
        return true;
    }, &motivo);
    if (!ok && pior == ResultadoDocumento::Recusado) return responder(res, 400, 404, t.naoGravado + " " + motivo);
    if (!ok) {
        const QString registro = registrarErroServidor("Gravação em " + tabela + ": " + motivo);
        return responder(res, 500, 404, t.naoGravado + " Nada foi gravado (registro " + registro + ").");
    }
    invalidarCatalogoZambrel();
    if (pior == ResultadoDocumento::MantidoMaisNovo) return responder(res, 409, 404, kMaisNovo);
    responder(res, 200, 200, t.gravado);
}

RotaHttp rotaUmaLinha(QString tabela, QStringList colunas, DireitosDosDocumentos direitos, Textos t)
{
    return [=](const httplib::Request& req, httplib::Response& res) {
        const std::optional<DadosToken> quem = exigirLogin(req, res);
        if (!quem) return;
        const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
        if (!corpo) {
            // Nothing is written: the right is what the refusal says first.
            if (!exigirDireitos(*quem, direitos({}), res)) return;
            return responder(res, 400, 404, t.semCorpo);
        }
        const QJsonObject documento = corpo->contains("document") ? camposDoDocumento(*corpo) : *corpo;
        if (!exigirDireitos(*quem, direitos({documento}), res)) return;
        Textos textos = t;
        if (!t.gravadoNovo.isEmpty()) {
            // Created or changed: the answer says which.
            const QString id = textoCampo(documento, "id").value_or(QString());
            QVariantList existe;
            QString erro;
            if (id.isEmpty()
                || (lerUma(formBanco().Banco(), "SELECT 1 FROM \"" + tabela + "\" WHERE \"id\" = ?", {id}, &existe, &erro) && existe.isEmpty()))
                textos.gravado = t.gravadoNovo;
        }
        gravarTodos(res, tabela, {documento}, colunas, textos);
    };
}

RotaHttp rotaLista(QString membro, QString tabela, QStringList colunas, DireitosDosDocumentos direitos, Textos t,
                   ConferenciaLinha conferir = {})
{
    return [=](const httplib::Request& req, httplib::Response& res) {
        const std::optional<DadosToken> quem = exigirLogin(req, res);
        if (!quem) return;
        const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
        if (!corpo || !corpo->value(membro).isArray()) {
            if (!exigirDireitos(*quem, direitos({}), res)) return;
            return responder(res, 400, 404, t.semCorpo);
        }
        QList<QJsonObject> documentos;
        for (const QJsonValue& v : corpo->value(membro).toArray()) documentos << camposDoDocumento(v);
        if (!exigirDireitos(*quem, direitos(documentos), res)) return;
        gravarTodos(res, tabela, documentos, colunas, t, conferir);
    };
}

// A register's name, kind and parent are its record's, and ask what the desktop's record asks;
// its status moves only through its opening and closing (with their entries and counts), so
// a phone's status is refused unless it is the one stored, and a new register starts closed.
void uSetCaixa(const httplib::Request& req, httplib::Response& res)
{
    const Textos t{QStringLiteral("suceso"), QStringLiteral("falha"), QStringLiteral("falha")};
    const std::optional<DadosToken> quem = exigirLogin(req, res);
    if (!quem || !exigirDireitos(*quem, {QString::fromUtf8(kPermissaoCadastrarCaixas)}, res)) return;
    const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
    if (!corpo) return responder(res, 400, 404, t.semCorpo);
    QJsonObject documento = corpo->contains("document") ? camposDoDocumento(*corpo) : *corpo;
    bool invalido = false;
    const std::optional<qint64> status = statusPostado(documento, &invalido);
    if (invalido) return responder(res, 400, 404, QStringLiteral("O campo status está em formato inválido."));
    QVariantList gravado;
    QString erro;
    const QString id = textoCampo(documento, "id").value_or(QString());
    if (!id.isEmpty() && !lerUma(formBanco().Banco(), QStringLiteral("SELECT \"status\" FROM \"caixas\" WHERE \"id\" = ?"), {id}, &gravado, &erro)) {
        const QString registro = registrarErroServidor("Gravação em caixas: " + erro);
        return responder(res, 500, 404, t.naoGravado + " Nada foi gravado (registro " + registro + ").");
    }
    const qint64 atual = gravado.isEmpty() ? kStatusCaixaFechado : gravado.first().toLongLong();
    if (status && *status != atual)
        return responder(res, 409, 404,
                         QStringLiteral("O caixa é aberto e fechado pela abertura e pelo fechamento de caixa; o status não foi alterado."));
    QStringList colunas{"tipo", "nome", "descricao", "caixageralid"};
    documento.remove("status");
    if (gravado.isEmpty()) {
        colunas << "status";
        documento.insert("status", QJsonObject{{"integerValue", QString::number(kStatusCaixaFechado)}});
    }
    gravarTodos(res, QStringLiteral("caixas"), {documento}, colunas, t);
}

const QStringList kColunasItem{"tipo", "barras", "nome", "fabricante", "categoriaid", "unidade", "comissao", "status", "obs", "foto",
                               "minestoque", "controlarestoque", "controlarentrega", "descricao", "online", "insumobaixa"};
const QStringList kColunasPreco{"itemid", "barras", "compra", "venda", "nome", "status"};
const QStringList kColunasInsumo{"precoid", "insumoid", "quantidade", "porcentagem", "status"};

void uSetItem(const httplib::Request& req, httplib::Response& res)
{
    const std::optional<DadosToken> quem = exigirLogin(req, res);
    if (!quem || !exigirDireito(*quem, kCadastrarItens, res)) return;
    const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
    const bool temItem = corpo && corpo->value("item").isObject();
    const bool temPrecos = corpo && (corpo->value("itensprecos").isArray() || corpo->value("itensinsumos").isArray());
    if (!temItem && !temPrecos) return responder(res, 400, 404, QStringLiteral("Erro 23: dados insuficientes."));
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) return responder(res, 503, 404, QStringLiteral("Falha ao cadastrar, tente novamente... #1"));
    DireitosCadastros direitos = direitosDoToken(*quem);
    ResultadoDocumento pior = ResultadoDocumento::Gravado;
    QString motivo;
    // The item first, so its prices find it; everything in one transaction. A price hung on the
    // item this post creates is part of the new item, one hung on a stored item an edit of it.
    QSet<QString> criados;
    const bool ok = emTransacaoGravandoNovas(db, [&](QSqlDatabase& b, QString* e) {
        pior = ResultadoDocumento::Gravado;
        criados.clear();
        const auto um = [&](const QString& tabela, const QJsonObject& d, const QStringList& colunas) {
            const ResultadoDocumento r = gravarDocumentoZambrel(b, tabela, d, colunas, e, &direitos, &criados);
            if (r == ResultadoDocumento::MantidoMaisNovo) pior = r;
            if (r == ResultadoDocumento::Recusado || r == ResultadoDocumento::Falhou) pior = r;
            return r == ResultadoDocumento::Gravado || r == ResultadoDocumento::MantidoMaisNovo;
        };
        if (temItem && !um("itens", corpo->value("item").toObject(), kColunasItem)) return false;
        for (const QJsonValue& v : corpo->value("itensprecos").toArray())
            if (!um("itensprecos", camposDoDocumento(v), kColunasPreco)) return false;
        for (const QJsonValue& v : corpo->value("itensinsumos").toArray())
            if (!um("itensinsumos", camposDoDocumento(v), kColunasInsumo)) return false;
        return true;
    }, &motivo);
    if (!ok && pior == ResultadoDocumento::Recusado)
        return responder(res, 400, 404, "Falha ao cadastrar, tente novamente... #3 " + motivo);
    if (!ok) {
        const QString registro = registrarErroServidor("Gravação do item: " + motivo);
        return responder(res, 500, 404, "Falha ao cadastrar, tente novamente... #3 (registro " + registro + ")");
    }
    invalidarCatalogoZambrel();
    if (pior == ResultadoDocumento::MantidoMaisNovo) return responder(res, 409, 404, kMaisNovo);
    // Prices alone are a success too: they were written.
    responder(res, 200, 200, temItem ? QStringLiteral("Item atualizado com sucesso!") : QStringLiteral("Preços atualizados com sucesso!"));
}

// The person's checks before a post of her row: a name of 10 characters or more when a name is
// posted, and, whatever else is posted, no other active person with the same CPF/CNPJ or phone
// (digits, each against the other's CPF/CNPJ and phone: the order-tab login takes either) or
// e-mail (without regard to case). The logins find a person by these, so every post that carries
// one keeps them one person's, also a post without a name (a customer's own register changed to a
// waiter's e-mail would have taken the waiter's login). code 200 when it passes.
struct Validacao
{
    int code = 200;
    QString mensagem;
};
Validacao funcaoValidarPessoa(const QSqlDatabase& db, const QString& id, const QJsonObject& p, QString* erro)
{
    if (p.contains("nome")) {
        const QString nome = textoCampo(p, "nome").value_or(QString()).trimmed();
        if (nome.size() < 10) return {404, QStringLiteral("O campo nome deve ser preenchido com pelo menos 10 caracteres.")};
    }
    const auto repetido = [&](const QString& digitos, bool* sim) {
        QVariantList l;
        if (!lerUma(db, QStringLiteral("SELECT FIRST 1 \"id\" FROM \"pessoas\" WHERE (\"docfin\" = ? OR \"fone1\" = ?) AND \"id\" <> ? "
                                       "AND \"status\" = 1"),
                    {digitos, digitos, id}, &l, erro))
            return false;
        *sim = !l.isEmpty();
        return true;
    };
    bool sim = false;
    const QString doc = soNumeros(textoCampo(p, "docfin").value_or(QString()));
    if (!doc.isEmpty()) {
        if (!repetido(doc, &sim)) return {500, {}};
        if (sim) return {101, QStringLiteral("Já existe um cadastro com este CPF. Recupere sua senha!")};
    }
    const QString fone = soNumeros(textoCampo(p, "fone1").value_or(QString()));
    if (!fone.isEmpty()) {
        if (!repetido(fone, &sim)) return {500, {}};
        if (sim) return {102, QStringLiteral("Já existe um cadastro com este Telefone. Recupere sua senha!")};
    }
    const QString email = localeBR().toLower(textoCampo(p, "email").value_or(QString()).trimmed());
    // The account owner's e-mail logs in as the administrator: nobody else is registered by it.
    if (!email.isEmpty()
        && email == localeBR().toLower(lerINIString(QStringLiteral("Quorvel"), QStringLiteral("Firebaseemail"), kArquivoConfigLocal, QString()).trimmed()))
        return {103, QStringLiteral("Já existe um cadastro com este E-mail. Recupere sua senha!")};
    if (!email.isEmpty()) {
        QVariantList l;
        if (!lerUma(db, "SELECT FIRST 1 \"id\" FROM \"pessoas\" WHERE LOWER(\"email\") = CAST(? AS VARCHAR(100)) AND \"id\" <> ? AND \"status\" = 1",
                    {email, id}, &l, erro))
            return {500, {}};
        if (!l.isEmpty()) return {103, QStringLiteral("Já existe um cadastro com este E-mail. Recupere sua senha!")};
    }
    return {};
}

const QStringList kColunasPessoa{"nome", "apelido", "docfin", "fone1", "fone2", "fone3", "email", "senha"};
const QStringList kColunasEndereco{"nome", "logradouro", "numero", "complemento", "bairro", "cep", "pais", "uf", "municipio"};

// Sign-ups without a login: each hashes a password and makes a customer who may post orders, so
// an address may make only so many an hour, failed or not (told as the sign-ups' own limit).
constexpr int kMaximoCadastrosPorEndereco = 10;
constexpr int kJanelaCadastrosSegundos = 60 * 60;

void uSetPessoa(const httplib::Request& req, httplib::Response& res, LimiteTentativas& cadastros)
{
    const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
    if (!corpo) return responder(res, 400, 404, QStringLiteral("falha"));
    if (!corpo->value("pessoa").isObject()) return responder(res, 400, 404, QStringLiteral("Objeto inválido."));
    QJsonObject pessoa = corpo->value("pessoa").toObject();
    QString id = textoCampo(pessoa, "id").value_or(QString());

    std::optional<DadosToken> quem;
    const bool comLogin = !tokenDaRequisicao(req).isEmpty();
    if (comLogin || !id.isEmpty()) {
        // A change of a registered person: that person, or staff.
        quem = exigirLogin(req, res);
        if (!quem) return;
        if (!quem->equipe && quem->pessoa != id)
            return responder(res, 403, 404, QStringLiteral("Este login não permite alterar este cadastro."));
    }
    const bool novo = id.isEmpty();
    if (!quem) {
        const QString endereco = QString::fromStdString(req.remote_addr);
        if (const int espera = cadastros.espera(endereco)) {
            res.set_header("Retry-After", std::to_string(espera));
            return responder(res, 429, 429, mensagemAguardeCadastros(espera));
        }
        cadastros.registrar(endereco);
    }
    // The password's hash waits for its turn only briefly (funcaoSenha.h).
    std::optional<VezSenha> vez;
    if (pessoa.contains("senha")) vez.emplace(kEsperaVezSenhaServidorMs);
    if (vez && !vez->obtida()) {
        res.set_header("Retry-After", "2");
        return responder(res, 429, 429, QStringLiteral("O servidor está ocupado. Tente novamente em instantes."));
    }
    if (novo && !pessoa.contains("nome"))
        return responder(res, 400, 404, QStringLiteral("O campo nome deve ser preenchido com pelo menos 10 caracteres."));
    if (novo) id = novoId();
    if (!idValido(id) || id.size() > 32) return responder(res, 400, 404, QStringLiteral("falha"));
    pessoa.insert("id", QJsonObject{{"stringValue", id}});
    // Digits only, as the duplicate test and the logins compare them.
    for (const char* c : {"docfin", "fone1"})
        if (const auto t = textoCampo(pessoa, c)) pessoa.insert(c, QJsonObject{{"stringValue", soNumeros(*t)}});
    // Only the person sets her own password, giving the one she has (a token alone, taken from
    // her phone, does not make the password its holder's), and it is kept as a hash.
    bool trocaSenha = false;
    if (pessoa.contains("senha")) {
        const QString senha = textoCampo(pessoa, "senha").value_or(QString());
        if (!novo && quem && quem->pessoa != id) pessoa.remove("senha");
        else if (senha.isEmpty()) pessoa.remove("senha");
        else {
            pessoa.insert("senha", QJsonObject{{"stringValue", gerarHashSenha(senha)}});
            trocaSenha = !novo;
        }
    }
    const QString senhaAtual = corpo->value("senhaatual").toString();
    if (trocaSenha && (senhaAtual.isEmpty() || senhaAtual.size() > 200))
        return responder(res, 400, 404, QStringLiteral("Informe a senha atual para trocar a senha."));
    QStringList colunas = kColunasPessoa;
    if (novo) {
        colunas << "status";
        pessoa.insert("status", QJsonObject{{"integerValue", "1"}});
    }

    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) return responder(res, 503, 404, QStringLiteral("falha"));
    // The current password is checked before the transaction (a hash takes its time, and the
    // transaction holds the company's row); the write then finds the stored password the one
    // checked, or nothing is written.
    QString senhaConferida;
    if (trocaSenha) {
        QVariantList l;
        QString erro;
        if (!lerUma(db, QStringLiteral("SELECT \"senha\" FROM \"pessoas\" WHERE \"id\" = ?"), {id}, &l, &erro)) {
            const QString registro = registrarErroServidor("Erro 86 -> " + erro);
            return responder(res, 500, 404, "falha: nada foi gravado (registro " + registro + ")");
        }
        if (l.isEmpty() || !conferirSenha(senhaAtual, l.first().toString()))
            return responder(res, 403, 404, QStringLiteral("A senha atual não confere; a senha não foi trocada."));
        senhaConferida = l.first().toString();
    }
    QString motivo;
    const bool comEndereco = corpo->value("endereco").isObject();
    std::optional<DireitosCadastros> direitos;
    if (quem) direitos = direitosDoToken(*quem);
    ResultadoDocumento pior = ResultadoDocumento::Gravado;
    Validacao v;
    const bool ok = Transacao{}.executar(db, [&](QSqlDatabase& b, QString* e) {
        pior = ResultadoDocumento::Gravado;
        v = {};
        // The company's row first: two sign-ups with one CPF, phone or e-mail follow one
        // another, and the second meets the first one's person.
        if (!tomarLinha(b, QStringLiteral("empresas"), empresa(), e)) return false;
        v = funcaoValidarPessoa(b, id, pessoa, e);
        if (v.code != 200) return false;
        if (quem && !novo) {
            QVariantList gravada;
            if (!lerUma(b, QStringLiteral("SELECT \"senha\" FROM \"pessoas\" WHERE \"id\" = ?"), {id}, &gravada, e)) return false;
            QString recusa;
            // A row the login names by an id of its choosing is a new person: the register's right.
            if (gravada.isEmpty()) recusa = direitos->recusaPessoaNova();
            else if (trocaSenha && gravada.first().toString() != senhaConferida)
                recusa = QStringLiteral("A senha foi trocada em outro lugar agora mesmo; a senha não foi trocada. Tente novamente.");
            if (!recusa.isEmpty()) {
                pior = ResultadoDocumento::Recusado;
                *e = recusa;
                return false;
            }
        }
        pior = gravarDocumentoZambrel(b, "pessoas", pessoa, colunas, e, direitos ? &*direitos : nullptr);
        if (pior == ResultadoDocumento::Recusado || pior == ResultadoDocumento::Falhou) return false;
        if (!comEndereco || !pessoa.contains("nome")) return true;
        // The person's one address row has the person's id.
        QJsonObject endereco = corpo->value("endereco").toObject();
        endereco.insert("id", QJsonObject{{"stringValue", id}});
        endereco.insert("origemid", QJsonObject{{"stringValue", id}});
        endereco.insert("origemtabela", QJsonObject{{"stringValue", "pessoas"}});
        endereco.insert("status", QJsonObject{{"integerValue", "1"}});
        const ResultadoDocumento r =
            gravarDocumentoZambrel(b, "enderecos", endereco, kColunasEndereco + QStringList{"origemid", "origemtabela", "status"}, e);
        if (r == ResultadoDocumento::Recusado || r == ResultadoDocumento::Falhou) {
            pior = r;
            return false;
        }
        return true;
    }, &motivo);
    if (!ok && v.code == 500) {
        const QString registro = registrarErroServidor("Erro 57: " + motivo);
        return responder(res, 500, 404, "falha (registro " + registro + ")");
    }
    if (!ok && v.code != 200) {
        registrarLogServidor(QStringLiteral("Erro 47: Cadastro inválido."));
        return responder(res, 400, v.code, v.mensagem);
    }
    if (!ok && pior == ResultadoDocumento::Recusado) return responder(res, 400, 404, motivo);
    if (!ok) {
        const QString registro = registrarErroServidor("Erro 86 -> " + motivo);
        return responder(res, 500, 404, "falha: nada foi gravado (registro " + registro + ")");
    }
    if (pior == ResultadoDocumento::MantidoMaisNovo) return responder(res, 409, 404, kMaisNovo);
    QList<QPair<QString, QJsonValue>> extras{{"id", id}};
    // The new password ended every login of the old one, this phone's too: it goes on with a
    // token of the new one.
    if (trocaSenha) extras.append({"token", funcaoTokenLogin(id, quem->perfil)});
    res.status = 200;
    res.set_content(respostaEscrita(200, QStringLiteral("Dados atualizados com sucesso!"), extras).toStdString(), kTipoJSON);
}

void uSetConfiguracoes(const httplib::Request& req, httplib::Response& res)
{
    const std::optional<DadosToken> quem = exigirLogin(req, res);
    if (!quem) return;
    if (quem->perfil != QLatin1String("admin"))
        return responder(res, 403, 404, QStringLiteral("Somente o administrador altera as configurações."), "codigo");
    const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
    if (!corpo) return responder(res, 400, 404, QStringLiteral("Configurações em formato inválido."), "codigo");
    QSaveFile arquivo(caminhoPrograma(kArquivoConfigComandas));
    const QByteArray texto = QJsonDocument(*corpo).toJson(QJsonDocument::Compact);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto) != texto.size() || !arquivo.commit()) {
        const QString motivo = arquivo.errorString();
        registrarLogServidor("Não foi possível gravar " + kArquivoConfigComandas + ": " + motivo);
        return responder(res, 500, 500, "Não foi possível gravar " + kArquivoConfigComandas + ": " + motivo, "codigo");
    }
    responder(res, 200, 200, QStringLiteral("Sucesso..."), "codigo");
}

void funcaoConfiguracoes(const httplib::Request&, httplib::Response& res)
{
    QFile arquivo(caminhoPrograma(kArquivoConfigComandas));
    QByteArray texto;
    if (arquivo.open(QIODevice::ReadOnly)) texto = arquivo.readAll();
    // Only a settings object is served; the file is the web app's own.
    if (texto.isEmpty() || !QJsonDocument::fromJson(texto).isObject()) texto = "{}";
    responderTexto(res, texto, "application/json");
}

void getConfiguracoesHTML(const httplib::Request&, httplib::Response& res)
{
    const auto ler = [](const char* nome) {
        QFile f(caminhoPrograma(QStringLiteral("comandas/estatico/") + QLatin1String(nome)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    responderTexto(res, "<script>" + ler("configuracoes.js") + "</script>" + ler("configuracoes.html"), "text/html");
}
}

void adicionarEscritasZambrel(RoteadorHttp& r)
{
    const Textos cadastro{QString(), QStringLiteral("Falha ao cadastrar, tente novamente... #1"),
                          QStringLiteral("Falha ao cadastrar, tente novamente... #2")};
    r.adicionar("/set_caixa", uSetCaixa);
    r.adicionar("/set_categoria",
                rotaUmaLinha("categorias",
                             {"tipo", "nome", "status", "obs", "meiominimo", "meiomaximo", "meionome", "descricao", "ordem", "online",
                              "minimo", "maximo", "diversos"},
                             direitosCadastro(textoPermissao(Permissao::CadastrarCategoriasProdutos),
                                              textoPermissao(Permissao::ExcluirCategoriasProdutos)),
                             {QStringLiteral("Categoria atualizada com sucesso!"), cadastro.naoGravado, cadastro.semCorpo,
                              QStringLiteral("Categoria cadastrada com sucesso!")}));
    r.adicionar("/set_complemento",
                rotaUmaLinha("complementos", {"categoriaid", "precoid", "status", "produtoprecoid", "preconovo", "nomenovo", "quantidade"},
                             direitoUnico(textoPermissao(Permissao::CadastrarCategoriasProdutos)),
                             {QStringLiteral("Complemento atualizado com sucesso!"), cadastro.naoGravado, cadastro.semCorpo,
                              QStringLiteral("Complemento cadastrado com sucesso!")}));
    const Textos listas{QString(), QStringLiteral("Erro 48: Salvar no banco de dados."), QStringLiteral("Erro 53: Dados em formato inválido.")};
    r.adicionar("/set_comandas", rotaLista("comandas", "comandas", {"numero", "barras", "nome", "status", "obs"},
                                           direitosCadastro(textoPermissao(Permissao::CadastrarComandas),
                                                            textoPermissao(Permissao::ExcluirComandas)),
                                           {QStringLiteral("Comandas atualizadas com sucesso!"), listas.naoGravado, listas.semCorpo},
                                           [](QSqlDatabase& db, const QString& id, bool* erroBanco) {
                                               return recusaNumeroComanda(db, id, erroBanco);
                                           }));
    // Places of production and delivery are the desktop's rooms, with their rights.
    r.adicionar("/set_locais", rotaLista("locais", "locais", {"nome", "entrega", "status", "codigo", "descricao", "tipo"},
                                         direitosCadastro(textoPermissao(Permissao::CadastrarComodos),
                                                          textoPermissao(Permissao::ExcluirComodos)),
                                         {QStringLiteral("Locais atualizadas com sucesso!"), listas.naoGravado, listas.semCorpo}));
    r.adicionar("/set_item", uSetItem);
    auto cadastros = std::make_shared<LimiteTentativas>(kMaximoCadastrosPorEndereco, kJanelaCadastrosSegundos);
    r.manter(cadastros);
    r.adicionar("/set_pessoa", [cadastros](const httplib::Request& req, httplib::Response& res) { uSetPessoa(req, res, *cadastros); });
    r.adicionar("/set_configuracoes", uSetConfiguracoes);
    r.adicionar("/configuracoes.json", funcaoConfiguracoes);
    r.adicionar("/configuracoes", getConfiguracoesHTML);
}
