/*
 * Turns financial entries into printable documents. A ConsultaSQL is built,
 * carregarLinhasDocumento runs it and widens each row with person, company, logo and amount in
 * words, and montarDocumento fills the HTML template from those rows. For the PIX booklet
 * funcaoCarnePix has to run between the last two, because it adds the pix_codigo field to the
 * rows. A row travels through these steps as a QVariantMap with lower-case field names. The
 * receiver settings behind the PIX codes are loaded and stored here too. A step that fails returns
 * false and puts the reason in the optional erro.
 */
#include "finance/documentos/funcaoCarnes.h"
#include "schema/tabelas/tabelasTrabalho.h"

#include "core/data/funcaoConfiguracoes.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/formato/formatoEdicao.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/funcaoSoNumeros.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/documentos/funcaoMoedaExtenso.h"
#include "finance/pagamentos/funcaoPix.h"
#include "finance/documentos/funcaoRecibo.h"
#include "platform/pastaPrograma.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace {
// erro may be null, as the default arguments allow, so messages go through this check instead of a
// direct assignment.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// Indexed by the value of ModeloDocumento, so the order has to follow the enum: Promissoria is 4
// in both. A new model needs its name at the same position here.
const char* const kNomesModelos[] = {"Carne01", "Carne02", "Carne03", "CarnePix", "Promissoria", "Duplicata"};

// Copies the record q stands on, so a next() that returned true must come first. Names are
// lower-cased so that look-ups such as "valor" match whatever case the driver reports; when a name
// occurs twice, the later column's value stays.
QVariantMap registroComoMapa(const QSqlQuery& q, const QString& prefixo)
{
    QVariantMap m;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) m.insert(prefixo + rec.fieldName(i).toLower(), q.value(i));
    return m;
}

QString textoMoeda(double v) { return QStringLiteral("R$ ") + localeBR().toString(v, 'f', 2); }

// The logo beside the program, as an address the renderer loads; empty without one.
QString enderecoLogo()
{
    const QString c = QDir(pastaPrograma()).filePath(QStringLiteral("logo.jpg"));
    return QFileInfo::exists(c) ? QUrl::fromLocalFile(c).toString() : QString();
}

// Persons and companies are read once each, with one prepared statement per kind.
class LeitorRelacoes
{
public:
    explicit LeitorRelacoes(const QSqlDatabase& db)
        : m_pessoa(db)
    {
        // The left join keeps a person who has no active address, with null address fields. Among
        // several active ones the ORDER BY puts 'PRINCIPAL' first and FIRST 1 takes it. The alias
        // numeroendereco keeps the house number apart from any numero column that p.* brings.
        m_pessoa.prepare("SELECT FIRST 1 p.*, d.\"logradouro\", d.\"numero\" AS numeroendereco, d.\"complemento\", "
                         "d.\"bairro\", d.\"cep\", d.\"municipio\", d.\"uf\" FROM \"pessoas\" p "
                         "LEFT JOIN \"enderecos\" d ON d.\"origemid\" = p.\"id\" AND d.\"status\" = 1 "
                         "WHERE p.\"id\" = ? ORDER BY CASE WHEN d.\"nome\" = 'PRINCIPAL' THEN 0 ELSE 1 END");
    }
    QVariantMap pessoa(const QString& id)
    {
        // An entry without a person gets no pessoa_ fields and costs no query.
        if (id.isEmpty()) return {};
        auto it = m_pessoas.constFind(id);
        if (it != m_pessoas.constEnd()) return *it;
        QVariantMap m;
        m_pessoa.addBindValue(id);
        if (m_pessoa.exec() && m_pessoa.next()) {
            m = registroComoMapa(m_pessoa, QStringLiteral("pessoa_"));
            // The address number under the name the other address fields follow.
            m.insert(QStringLiteral("pessoa_numero"), m.take(QStringLiteral("pessoa_numeroendereco")));
        }
        // Releases the result so that the same prepared statement can be bound and run again for
        // the next person.
        m_pessoa.finish();
        // A person that was not found, or whose query failed, is remembered as an empty map, so
        // the same id is not asked for again.
        m_pessoas.insert(id, m);
        return m;
    }
    // An empty id is not cut short as in pessoa(): dadosEmpresaDocumento can still fill in the
    // issuer's data for it.
    QVariantMap empresa(const QString& id)
    {
        auto it = m_empresas.constFind(id);
        if (it != m_empresas.constEnd()) return *it;
        QVariantMap m;
        const QVariantMap e = dadosEmpresaDocumento(id);
        for (auto i = e.cbegin(); i != e.cend(); ++i) m.insert(QStringLiteral("empresa_") + i.key(), i.value());
        m_empresas.insert(id, m);
        return m;
    }

private:
    QSqlQuery m_pessoa;
    // Keyed by id and living only as long as the reader, which is one call of
    // carregarLinhasDocumento; the next load reads the database again.
    QHash<QString, QVariantMap> m_pessoas, m_empresas;
};
}

QStringList nomesModelosDocumentos()
{
    QStringList r;
    for (const char* n : kNomesModelos) r << QString::fromLatin1(n);
    return r;
}

// The enum value picks the name: CarnePix is 3 and gives "CarnePix.html".
QString arquivoModeloDocumento(ModeloDocumento m)
{
    return QString::fromLatin1(kNomesModelos[static_cast<int>(m)]) + QStringLiteral(".html");
}

ConsultaSQL consultaDocumentoLancamento(const QString& lancamentoId)
{
    return {QStringLiteral("SELECT * FROM \"lancamentos\" WHERE \"id\" = ? AND \"status\" <> ?"),
            {lancamentoId, kStatusLancamentoRemovido}};
}

// parcela and emissao settle the order of entries that fall due on the same day, so the coupons of
// a series come out in sequence.
ConsultaSQL consultaDocumentoSerie(const QString& origemId)
{
    return {QStringLiteral("SELECT * FROM \"lancamentos\" WHERE \"origemid\" = ? AND \"status\" <> ? "
                           "ORDER BY \"vencimento\", \"parcela\", \"emissao\""),
            {origemId, kStatusLancamentoRemovido}};
}

// The list is cleared first and filled only at the end, so it is empty after a failure.
bool carregarLinhasDocumento(const ConsultaSQL& consulta, QList<QVariantMap>* linhas, QString* erro)
{
    linhas->clear();
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    if (!q.prepare(consulta.texto)) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    // Values are bound by position: their order in the list has to match the question marks in the
    // text.
    for (const QVariant& v : consulta.valores) q.addBindValue(v);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    QList<QVariantMap> lidas;
    while (q.next()) {
        // The empty prefix leaves the entry's columns under their own names. The test below needs
        // status among the selected columns; a row without it is kept.
        QVariantMap l = registroComoMapa(q, QString());
        // A list handed over by a caller may still hold removed entries: they are never printed.
        if (l.contains(QStringLiteral("status")) && l.value(QStringLiteral("status")).toInt() == kStatusLancamentoRemovido)
            continue;
        lidas << l;
    }
    // All entries are in memory by now, so their query is closed before the person and company
    // queries begin.
    q.finish();
    LeitorRelacoes relacoes(db);
    const QString logo = enderecoLogo();
    for (QVariantMap& l : lidas) {
        const QVariantMap p = relacoes.pessoa(l.value(QStringLiteral("pessoaid")).toString());
        const QVariantMap e = relacoes.empresa(l.value(QStringLiteral("empresaid")).toString());
        // The pessoa_ and empresa_ prefixes keep these values from replacing entry columns of the
        // same name, such as an id.
        for (auto i = p.cbegin(); i != p.cend(); ++i) l.insert(i.key(), i.value());
        for (auto i = e.cbegin(); i != e.cend(); ++i) l.insert(i.key(), i.value());
        // Every note carries the words of its own amount.
        l.insert(QStringLiteral("valorporextenso"), funcaoMoedaExtenso(l.value(QStringLiteral("valor")).toDouble()));
        l.insert(QStringLiteral("logo"), logo);
    }
    *linhas = lidas;
    // A query that finds no entries is a success too, with an empty list.
    return true;
}

// Only the first row is asked, and with no rows no field is known.
bool FonteDocumentos::temCampo(const QString& campo) const
{
    return !m_linhas.isEmpty() && m_linhas.first().contains(campo);
}

// value() on the list gives an empty map for a row out of range, so the result is then an invalid
// QVariant and texto() returns an empty text.
QVariant FonteDocumentos::valor(int linha, const QString& campo) const { return m_linhas.value(linha).value(campo); }

QString FonteDocumentos::texto(int linha, const QString& campo) const
{
    const QVariant v = valor(linha, campo);
    // Must come before the money test: a null amount would otherwise convert to 0 and print as a
    // zero amount.
    if (v.isNull()) return {};
    // Chosen by name ahead of the type, so these two fields read as money whatever numeric type
    // the driver delivers.
    if (campo == QLatin1String("valor") || campo == QLatin1String("comissao")) return textoMoeda(v.toDouble());
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double: return localeBR().toString(v.toDouble(), 'f', 2);
    default: return v.toString();
    }
}

bool montarDocumento(ModeloDocumento m, const QList<QVariantMap>& linhas, RelatorioPronto* r, QString* erro)
{
    QString modelo;
    if (!lerModeloRelatorio(arquivoModeloDocumento(m), &modelo, erro)) return false;
    const FonteDocumentos fonte(linhas);
    // Later inserts win: first the standard variables, then the first entry's fields, last the
    // logo, which is thereby set even when there are no rows.
    QMap<QString, QString> variaveis = variaveisPadraoRelatorio(QString::fromLatin1(kNomesModelos[static_cast<int>(m)]));
    if (!linhas.isEmpty())
        for (const QString& campo : linhas.first().keys()) variaveis.insert(campo, fonte.texto(0, campo));
    variaveis.insert(QStringLiteral("logo"), enderecoLogo());
    *r = expandirModeloRelatorio(modelo, variaveis, &fonte);
    return true;
}

// A field of blanks alone counts as empty.
bool DadosPixCarne::completo() const
{
    for (const QString* c : {&chave, &nome, &cidade, &uf, &cep})
        if (c->trimmed().isEmpty()) return false;
    return true;
}

namespace {
// Matched by position with campos in carneCarregarDadosPix and valores in carneSalvarDadosPix; the
// three lists must keep the same order.
const char* const kChavesPix[] = {"formCarneschavepix", "formCarnesNome", "formCarnesCidade", "formCarnesUF",
                                  "formCarnesCEP"};
}

DadosPixCarne carneCarregarDadosPix()
{
    DadosPixCarne d;
    QString* campos[] = {&d.chave, &d.nome, &d.cidade, &d.uf, &d.cep};
    for (int i = 0; i < 5; ++i) *campos[i] = lerConfiguracao(QString::fromLatin1(kChavesPix[i]), QStringLiteral("*"), {});
    return d;
}

bool carneSalvarDadosPix(const DadosPixCarne& d, QString* erro)
{
    // A postal code of 8 digits keeps them all, as 12245-000 (a hyphen typed or not).
    const QString digitosCep = soNumeros(d.cep);
    // The masked form is 9 characters long. With any other number of digits the typed text is
    // kept, cut to that same length.
    const QString cep = digitosCep.size() == 8 ? aplicarMascara(Mascara::CEP, digitosCep) : d.cep.trimmed().toUpper().left(9);
    // The first slot stays empty because the key is checked and stored separately; it only keeps
    // the positions in line with kChavesPix.
    const QString valores[] = {QString(), d.nome.trimmed().toUpper().left(100), d.cidade.trimmed().toUpper().left(100),
                               d.uf.trimmed().toUpper().left(2), cep};
    bool ok = true;
    // The key is stored in its payment-system form, which also tells its kind; one that is not a
    // key, or whose kind the user has not told, leaves the stored key as it was.
    const ChavePixDigitada chave = lerChavePixDigitada(d.chave);
    if (chave.tipo == TipoChavePix::Invalida) {
        definirErro(erro, chave.mensagem);
        ok = false;
    } else if (chave.tipo == TipoChavePix::CPFouTelefone) {
        definirErro(erro, QStringLiteral("Informe se a chave Pix ") + d.chave.trimmed() +
                              QStringLiteral(" é um CPF ou um telefone."));
        ok = false;
    } else {
        ok = gravarConfiguracao(QString::fromLatin1(kChavesPix[0]), normalizarChavePix(d.chave).left(100),
                                QStringLiteral("*"));
    }
    // The call stands to the left of && so that it runs for each field even when ok is already
    // false. The other way round, a refused key would keep the remaining four from being stored.
    for (int i = 1; i < 5; ++i) ok = gravarConfiguracao(QString::fromLatin1(kChavesPix[i]), valores[i], QStringLiteral("*")) && ok;
    return ok;
}

namespace {
// Numbers the connection names, since addDatabase with a name already in use would replace that
// connection.
QAtomicInt g_conexoesPix;

bool executarPix(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    QString motivo;
    if (executarSQL(q, sql, valores, &motivo)) return true;
    definirErro(erro, QStringLiteral("Não foi possível gravar os códigos Pix: ") + motivo);
    return false;
}

// Writes the codes into the work file, all or none.
bool gravarCodigosPix(const QString& arquivo, const QList<QVariantMap>& linhas, QString* erro)
{
    const QString conexao = QStringLiteral("codigopix_%1").arg(g_conexoesPix.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The connection and its query live in this inner block so that both are destroyed before
        // removeDatabase, which expects that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kDriverSQLite), conexao);
        db.setDatabaseName(caminhoPrograma(arquivo));
        if (!db.open()) {
            definirErro(erro, QStringLiteral("Não foi possível abrir ") + arquivo + QStringLiteral(": ") +
                                  db.lastError().text());
        } else {
            QSqlQuery q(db);
            // Dropping the table first clears the codes of an earlier print. The && skips the
            // creation when the drop fails, and with no rows the new table simply stays empty.
            ok = executarPix(q, QStringLiteral("DROP TABLE IF EXISTS \"codigopix\""), {}, erro) &&
                 executarPix(q, comandoCriarTabelaTrabalho(TabelaTrabalho::CodigosPix),
                             {}, erro);
            if (ok && !linhas.isEmpty()) {
                QString motivo;
                ok = Transacao{}.executar(
                    db,
                    [&](QSqlDatabase&, QString* e) {
                        for (const QVariantMap& l : linhas)
                            if (!executarPix(q, QStringLiteral("INSERT INTO \"codigopix\" (\"id\", \"codigo\") VALUES (?, ?)"),
                                             {l.value(QStringLiteral("id")), l.value(QStringLiteral("pix_codigo"))}, e))
                                return false;
                        return true;
                    },
                    &motivo);
                if (!ok) definirErro(erro, motivo);
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conexao);
    return ok;
}
}

bool funcaoCarnePix(QList<QVariantMap>* linhas, const DadosPixCarne& d, QString* erro, const QString& arquivo)
{
    if (!d.completo()) {
        definirErro(erro, QStringLiteral("Configure os dados do seu Pix."));
        return false;
    }
    const RecebedorPix recebedor{d.chave.trimmed(), d.nome.trimmed(), d.cidade.trimmed(), d.cep.trimmed()};
    // The codes go into a copy, which replaces the caller's list only after each code is built and
    // the work file is written. On false the caller's rows are unchanged.
    QList<QVariantMap> comCodigo = *linhas;
    for (QVariantMap& l : comCodigo) {
        const QVariant venc = l.value(QStringLiteral("vencimento"));
        const QDate data = venc.metaType().id() == QMetaType::QDateTime ? venc.toDateTime().date() : venc.toDate();
        CobrancaPix cobranca;
        cobranca.valor = l.value(QStringLiteral("valor")).toDouble();
        // An id beginning "a1b2c3" gives the transaction id "A1B2C".
        cobranca.txid = l.value(QStringLiteral("id")).toString().left(5).toUpper();
        cobranca.infoAdicional = QStringLiteral("Conta de ") + data.toString(QStringLiteral("dd/MM/yyyy"));
        QString motivo;
        const QString codigo = payloadPix(recebedor, cobranca, &motivo);
        // An empty code is how payloadPix reports failure, with the reason in motivo. One such
        // entry stops the whole booklet before the work file is touched.
        if (codigo.isEmpty()) {
            definirErro(erro, motivo);
            return false;
        }
        l.insert(QStringLiteral("pix_codigo"), codigo);
    }
    if (!gravarCodigosPix(arquivo, comCodigo, erro)) return false;
    *linhas = comCodigo;
    return true;
}
