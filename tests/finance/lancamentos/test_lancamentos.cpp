/*
 * Checks the rules a financial entry has to meet, first on plain maps and then on rows in a
 * database. The RegrasLancamento tests run without a fixture and call the validation,
 * normalisation and change-detection functions directly. The Lancamentos tests save through
 * gravarLancamento or insert rows themselves, then read the result back with SQL, so permissions,
 * register status and entry status come into play. Where an entry map is needed, the test takes
 * the same valid entry and overwrites the fields it is about, which ties a failure to those
 * fields.
 */
#include "finance/caixasDeTeste.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <limits>

namespace {
// Passes validation as it stands. The stray blanks and lower case in categoria and
// formadepagamento are deliberate: tests expect them to come out as "VENDAS BALCÃO" and "PIX". The
// due date differs from the issue date so that a test can tell which of the two was kept.
QVariantMap lancamentoValido()
{
    return {{"id", "L1"},
            {"empresaid", "E1"},
            {"operacao", kOperacaoCredito},
            {"caixaid", "C1"},
            {"emissao", QDateTime(QDate(2024, 3, 10), QTime(9, 30))},
            {"vencimento", QDate(2024, 4, 2)},
            {"funcionarioid", "U1"},
            {"categoria", "  vendas balcão "},
            {"valor", 25.5},
            {"comissao", 0},
            {"formadepagamento", " pix"},
            {"descricao", "Venda avulsa"}};
}

// Adds two open registers and a closed one to the base fixture. C2 gives the tests an open
// register to move an entry to, so a refused move cannot be blamed on the target being closed.
class Lancamentos : public CaixasFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the registers are inserted into what it
        // prepares.
        CaixasFixture::SetUp();
        caixa("C1", kStatusCaixaAberto);
        caixa("C2", kStatusCaixaAberto);
        caixa("FECHADO", kStatusCaixaFechado);
    }
};
}

TEST(RegrasLancamento, ChecagensNaOrdemDoFormulario)
{
    struct Caso
    {
        const char* campo;
        QVariant valor;
        CampoLancamento falha;
        const char* mensagem;
    };
    // A missing operation fails in the same way as kOperacaoNenhuma, and text made of blanks or a
    // line break counts as empty. The amount 0.004 is refused as not informed because it is 0.00
    // to the cent, while -10 gets a message of its own.
    const Caso casos[] = {
        {"operacao", kOperacaoNenhuma, CampoLancamento::Operacao, "Você deve informar o tipo Operação!"},
        {"operacao", QVariant(), CampoLancamento::Operacao, "Você deve informar o tipo Operação!"},
        {"caixaid", "", CampoLancamento::Caixa, "Você deve informar um caixa destino."},
        {"emissao", QDateTime(), CampoLancamento::Emissao, "Você deve informar a data de emissão."},
        {"funcionarioid", " ", CampoLancamento::Funcionario, "O campo funcionário não pode ficar em branco!"},
        {"categoria", "   ", CampoLancamento::Categoria, "Você deve informar a Categoria!"},
        {"valor", 0.004, CampoLancamento::Valor, "Você deve informar o valor"},
        {"valor", -10.0, CampoLancamento::Valor, "O valor não pode ser negativo"},
        {"formadepagamento", "", CampoLancamento::FormaPagamento, "Você deve informar a Forma de Pagamento!"},
        {"descricao", " \n", CampoLancamento::Descricao, "Você deve informar a descrição!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        QVariantMap l = lancamentoValido();
        l.insert(c.campo, c.valor);
        // The result converts to true when there is a failure, so EXPECT_FALSE on
        // validarLancamento means that the entry was accepted.
        const FalhaLancamento f = validarLancamento(l);
        EXPECT_EQ(f.campo, c.falha);
        EXPECT_TRUE(f.mensagem.startsWith(QString::fromUtf8(c.mensagem))) << f.mensagem.toStdString();
    }
    // The first failing check wins: no operation and no register tells about the operation.
    QVariantMap l = lancamentoValido();
    l.insert("operacao", kOperacaoNenhuma);
    l.insert("caixaid", "");
    EXPECT_EQ(validarLancamento(l).campo, CampoLancamento::Operacao);
    EXPECT_FALSE(validarLancamento(lancamentoValido()));
}

// Amounts past their column, not finite or given as text, and dates outside 1900-2100, are
// refused with their field: stored, 1e17 would come back as a negative amount, a text as 0.
TEST(RegrasLancamento, ValoresEDatasForaDaFaixa)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso
    {
        int operacao;
        const char* campo;
        QVariant valor;
        CampoLancamento falha;
        const char* trecho;
    };
    // 1e13 lies just past the largest accepted amount, 9999999999999.99. Text is read as a number
    // first: 26 digits are a number out of range, while "vinte" is no number. A bad commission is
    // reported under the Valor field, and the message alone tells the two apart. The due date rows
    // use Receber and Pagar because other operations ignore what was typed there.
    const Caso casos[] = {
        {kOperacaoCredito, "valor", 1e17, CampoLancamento::Valor, "fora do limite"},
        {kOperacaoCredito, "valor", 1e13, CampoLancamento::Valor, "fora do limite"},
        {kOperacaoCredito, "valor", nan, CampoLancamento::Valor, "não é um número válido"},
        {kOperacaoCredito, "valor", inf, CampoLancamento::Valor, "não é um número válido"},
        {kOperacaoCredito, "valor", QString("12345678901234567890123456"), CampoLancamento::Valor, "fora do limite"},
        {kOperacaoCredito, "valor", QString("vinte"), CampoLancamento::Valor, "não é um número válido"},
        {kOperacaoCredito, "comissao", -1e17, CampoLancamento::Valor, "Comissão"},
        {kOperacaoCredito, "emissao", QDateTime(QDate(1899, 12, 31), QTime(23, 0)), CampoLancamento::Emissao, "entre 1900 e 2100"},
        {kOperacaoCredito, "emissao", QDateTime(QDate(2101, 1, 1), QTime(0, 0)), CampoLancamento::Emissao, "entre 1900 e 2100"},
        {kOperacaoReceber, "vencimento", QDate(26, 4, 2), CampoLancamento::Vencimento, "entre 1900 e 2100"},
        {kOperacaoPagar, "vencimento", QDate(20260, 4, 2), CampoLancamento::Vencimento, "entre 1900 e 2100"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toString().toStdString());
        QVariantMap l = lancamentoValido();
        l.insert("operacao", c.operacao);
        l.insert(c.campo, c.valor);
        const FalhaLancamento f = validarLancamento(l);
        EXPECT_EQ(f.campo, c.falha);
        EXPECT_TRUE(f.mensagem.contains(QString::fromUtf8(c.trecho))) << f.mensagem.toStdString();
    }
    // The edges themselves are accepted.
    QVariantMap l = lancamentoValido();
    // This amount is the upper limit to the cent. The issue date tests the lower end of the date
    // range and the due date below tests the upper end, which needs an operation that checks due
    // dates.
    l.insert("valor", 9999999999999.99);
    l.insert("emissao", QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(validarLancamento(l));
    l.insert("operacao", kOperacaoReceber);
    l.insert("vencimento", QDate(2100, 12, 31));
    EXPECT_FALSE(validarLancamento(l));
}

TEST(RegrasLancamento, VencimentoSoNasContasAPrazo)
{
    QVariantMap receber = lancamentoValido();
    receber.insert("operacao", kOperacaoReceber);
    receber.insert("vencimento", QDate());
    EXPECT_EQ(validarLancamento(receber).campo, CampoLancamento::Vencimento);
    receber.insert("vencimento", QDate(2024, 4, 2));
    // A receivable keeps its typed due date, 2 April, instead of taking the issue date of 10
    // March.
    EXPECT_EQ(normalizarLancamento(receber).value("vencimento").toDate(), QDate(2024, 4, 2));

    // Any other operation is due on its issue date, whatever due date was typed.
    for (int op : {kOperacaoCredito, kOperacaoDebito, kOperacaoTransferencia}) {
        QVariantMap l = lancamentoValido();
        l.insert("operacao", op);
        // An empty due date would be refused on a receivable. Here it passes, and
        // normalizarLancamento fills in the date part of emissao, dropping the 9:30.
        l.insert("vencimento", QDate());
        EXPECT_FALSE(validarLancamento(l)) << op;
        const QVariantMap n = normalizarLancamento(l);
        EXPECT_EQ(n.value("vencimento").toDate(), QDate(2024, 3, 10)) << op;
        EXPECT_EQ(n.value("categoria").toString(), "VENDAS BALCÃO");
        EXPECT_EQ(n.value("formadepagamento").toString(), "PIX");
    }
}

TEST(RegrasLancamento, CamposQueMudamDinheiro)
{
    const QVariantMap gravado = lancamentoValido();
    EXPECT_TRUE(camposProtegidosAlterados(gravado, gravado).isEmpty());
    struct Caso
    {
        const char* campo;
        QVariant novo;
        bool protegido;
    };
    // Values are compared as they would be stored, not as typed: 25.501 equals 25.50, "  vendas
    // balcão " equals "VENDAS BALCÃO", and 400 ms more on the issue time is no change. Description
    // and document can change freely, as they do not touch money.
    const Caso casos[] = {
        {"valor", 25.501, false}, // the same to the cent
        {"valor", 25.6, true},
        {"categoria", "VENDAS BALCÃO", false},
        {"categoria", "OUTRA", true},
        {"caixaid", "C2", true},
        {"operacao", kOperacaoDebito, true},
        {"formadepagamento", "DINHEIRO", true},
        {"emissao", QDateTime(QDate(2024, 3, 10), QTime(9, 30, 0, 400)), false},
        {"emissao", QDateTime(QDate(2024, 3, 11), QTime(9, 30)), true},
        {"comissao", 1.0, true},
        {"funcionarioid", "U2", true},
        {"descricao", "Outra descrição", false},
        {"documento", "123", false},
    };
    for (const Caso& c : casos) {
        QVariantMap editado = gravado;
        editado.insert(c.campo, c.novo);
        // A non-empty result means that a protected field changed, so the emptiness is negated
        // before it is compared with protegido.
        EXPECT_EQ(!camposProtegidosAlterados(gravado, editado).isEmpty(), c.protegido) << c.campo;
    }
}

TEST_F(Lancamentos, EdicaoDeValoresExigeODireito)
{
    // A new entry needs no special permission. The right is asked for later, when a stored entry's
    // protected fields change.
    ASSERT_TRUE(gravarLancamento(lancamentoValido()));
    EXPECT_EQ(valor("SELECT \"categoria\" FROM \"lancamentos\" WHERE \"id\" = 'L1'").toString(), "VENDAS BALCÃO");
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"lancamentos\" WHERE \"id\" = 'L1'").toInt(), 0);

    QVariantMap l = lancamentoValido();
    l.insert("descricao", "Texto corrigido");
    QString erro;
    EXPECT_TRUE(gravarLancamento(l, &erro)) << erro.toStdString();
    for (const char* campo : {"valor", "categoria", "caixaid"}) {
        QVariantMap m = l;
        // "C2" serves both as a register and as a category: for the category, any text other than
        // the stored one will do. Each round starts from a fresh copy, so a single protected field
        // differs.
        m.insert(campo, QString::fromLatin1(campo) == "valor" ? QVariant(99.0) : QVariant("C2"));
        EXPECT_FALSE(gravarLancamento(m, &erro)) << campo;
        EXPECT_TRUE(erro.contains("Editar Lançamentos Financeiros")) << erro.toStdString();
    }
    // The refused saves must leave the row untouched, so the amount is still 25.5 and not 99.
    EXPECT_DOUBLE_EQ(valor("SELECT \"valor\" FROM \"lancamentos\" WHERE \"id\" = 'L1'").toDouble(), 25.5);

    // With the right granted, the same kinds of change go through, here two protected fields in
    // one save.
    conceder(kPermissaoEditarLancamentos);
    l.insert("valor", 99.0);
    l.insert("caixaid", "C2");
    EXPECT_TRUE(gravarLancamento(l, &erro)) << erro.toStdString();
    EXPECT_EQ(valor("SELECT \"caixaid\" FROM \"lancamentos\" WHERE \"id\" = 'L1'").toString(), "C2");
}

TEST_F(Lancamentos, FechamentosERemovidosNaoSeGravamPeloFormulario)
{
    // Runs as administrator so that a refusal comes from the kind or status of the entry and not
    // from a lacking permission.
    administrador();
    lancamento("F1", "C1", kOperacaoFechamento, 100, "DINHEIRO", QDateTime::currentDateTime(), 1, QVariant(),
               kCategoriaFechamentoCaixa);
    lancamento("R1", "C1", kOperacaoCredito, 10, "PIX", QDateTime::currentDateTime(), kStatusLancamentoRemovido);
    for (const char* id : {"F1", "R1"}) {
        QVariantMap l = lancamentoValido();
        l.insert("id", id);
        QString erro;
        EXPECT_FALSE(gravarLancamento(l, &erro)) << id;
    }
    QVariantMap novoFechamento = lancamentoValido();
    novoFechamento.insert("operacao", kOperacaoFechamento);
    EXPECT_FALSE(gravarLancamento(novoFechamento));
    // 25.5 is the amount in lancamentoValido, while the rows inserted above hold 100 and 10. A
    // count of zero therefore shows that no row was overwritten and no new one was created.
    EXPECT_EQ(contar("\"valor\" = 25.5"), 0);
}

TEST_F(Lancamentos, SoUmCaixaAbertoRecebeLancamentos)
{
    struct Caso
    {
        int operacao;
        const char* destino;
        const char* origem;
        bool aceito;
    };
    // For a transfer the register that must be open is the origin, so FECHADO is accepted as
    // destination but refused as origin, and an empty origin is refused too. For the other
    // operations the destination must exist and be open.
    const Caso casos[] = {
        {kOperacaoCredito, "FECHADO", "", false},
        {kOperacaoDebito, "FECHADO", "", false},
        {kOperacaoReceber, "FECHADO", "", false},
        {kOperacaoCredito, "NAOEXISTE", "", false},
        // A withdrawal goes out of an open register into a destination that is never opened.
        {kOperacaoTransferencia, "FECHADO", "C1", true},
        {kOperacaoTransferencia, "C1", "FECHADO", false},
        {kOperacaoTransferencia, "C1", "", false},
        {kOperacaoCredito, "C1", "", true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        QVariantMap l = lancamentoValido();
        // The ids follow the order of the table, X1 to X8. The accepted credit is the last row and
        // so becomes X8, which the end of the test edits: adding or moving rows means changing
        // that id.
        l.insert("id", QStringLiteral("X%1").arg(++n));
        l.insert("operacao", c.operacao);
        l.insert("caixaid", c.destino);
        l.insert("caixaorigemid", c.origem);
        QString erro;
        EXPECT_EQ(gravarLancamento(l, &erro), c.aceito) << n << " " << erro.toStdString();
        if (!c.aceito) EXPECT_FALSE(erro.isEmpty());
    }
    // An entry booked while its register was open stays editable after the closing, as long as
    // it stays there.
    ASSERT_EQ(contar("\"id\" = 'X8'"), 1);
    // Closes C1 directly in the table, then saves X8 with the same register and a new description.
    executar("UPDATE \"caixas\" SET \"status\" = 1 WHERE \"id\" = 'C1'");
    QVariantMap l = lancamentoValido();
    l.insert("id", "X8");
    l.insert("descricao", "Observação posterior");
    EXPECT_TRUE(gravarLancamento(l));
}

TEST_F(Lancamentos, QuitacaoSomaSoOsAtivos)
{
    const QDateTime t = QDateTime::currentDateTime();
    lancamento("REC", "C1", kOperacaoReceber, 50, "A PRAZO", t);
    // The explicit std::tuple on the first element fixes the type, which lets the others be plain
    // braces. Q3 is already removed, so the active settlements add up to 30 + 20 = 50.
    for (auto [id, v, status] : {std::tuple{"Q1", 30.0, 1}, {"Q2", 20.0, 1}, {"Q3", 5.0, kStatusLancamentoRemovido}}) {
        lancamento(id, "C1", kOperacaoCredito, v, "DINHEIRO", t, status);
        executar("UPDATE \"lancamentos\" SET \"quitacaoid\" = 'REC' WHERE \"id\" = ?", {id});
    }
    EXPECT_DOUBLE_EQ(*valorQuitado("REC"), 50);
    EXPECT_TRUE(lancamentoQuitado(50, 50));
    // Removing Q2 afterwards takes its 20 out of the sum, so the total follows the current status
    // of the rows.
    executar("UPDATE \"lancamentos\" SET \"status\" = -1 WHERE \"id\" = 'Q2'");
    EXPECT_DOUBLE_EQ(*valorQuitado("REC"), 30);
    EXPECT_FALSE(lancamentoQuitado(50, 30));
    // The comparison works to the cent: 49.994 rounds to 49.99 and leaves a cent open, while
    // 49.999 rounds to 50.00 and settles the entry. Paying more than is due also counts as
    // settled.
    EXPECT_FALSE(lancamentoQuitado(50, 49.995 - 0.001));
    EXPECT_TRUE(lancamentoQuitado(50, 49.999));
    EXPECT_TRUE(lancamentoQuitado(50, 60));

    const ConsultaSQL c = consultaQuitacoes("REC");
    QSqlQuery q(banco());
    q.prepare(c.texto);
    // The values go to positional placeholders, so they must be bound in the order the query gives
    // them.
    for (const QVariant& v : c.valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("funcionarionome").toString(), "ANA");
    // Q1 is the one row left, as Q2 and Q3 are both removed by now.
    EXPECT_FALSE(q.next());
}
