/*
 * Checks the plain text printed for a sale, both as a customer receipt and as the orders sent to
 * production places. Most tests change rows of the fixture's sale, read them again with dados(),
 * pass the result and a set of options to gerarTextoCupom and look at the lines. What dados()
 * returns is a snapshot, so it has to be called again after an update. The rules for a single item
 * line use a sale built in memory, while whole layouts are compared with stored reference texts.
 * The last test covers which lines belong to which place and how printed lines are marked.
 */
#include "sales/cupomDeTeste.h"

#include "sales/impressao/funcaoCupomTexto.h"
#include "support/bancoTeste.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// Splits at CR LF, so a bare LF would stay inside a line and make the comparisons fail.
QStringList linhasTexto(const QString& texto) { return texto.split(QStringLiteral("\r\n")); }

// The golden texts live beside this file; QV_GRAVAR_GOLDEN=1 writes them instead (then they
// are read and checked by hand before they are committed).
QString golden(const QString& nome, const QString& gerado)
{
    const QString caminho = QStringLiteral(QV_DADOS_TESTES_VENDAS "/") + nome;
    // The stored files use LF alone; the caller puts the CR back before it compares.
    QString semCR = gerado;
    semCR.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (qEnvironmentVariableIsSet("QV_GRAVAR_GOLDEN")) {
        // This file object lives in the inner block, so it is closed and its contents flushed
        // before the same path is opened for reading below.
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly)) f.write(semCR.toUtf8() + "\n");
    }
    QFile f(caminho);
    // The returned text names the missing path, so the comparison fails with a message that tells
    // which file to create.
    if (!f.open(QIODevice::ReadOnly)) return "(sem arquivo " + caminho + ")";
    QString t = QString::fromUtf8(f.readAll());
    // Takes off the final LF that was added when the file was written. A reference file edited by
    // hand must still end in exactly one extra newline, or its last character is lost.
    t.chop(1);
    return t;
}

// A sale of one line, read from memory, for the rules of one line.
DadosCupom vendaDeUmaLinha(const QVariantMap& linha, int tipo = 0)
{
    // Total and subtotal are both taken from the line, so the sale agrees with its one item. There
    // are no payments, company or customer data.
    DadosCupom d;
    d.encontrado = true;
    d.comercio = {{"id", "fedcba9876"}, {"tipo", tipo}, {"total", linha.value("vendatotal")},
                  {"subtotal", linha.value("vendatotal")}};
    d.itens << linha;
    return d;
}

// Nothing is calculated here: unit price and total are stored as given, so a case can combine them
// freely. In the cases below tipo 0 prints a quantity, tipo 1 is an addition printed with " + ",
// and tipo 4 is a heading without quantity.
QVariantMap linhaVenda(const QString& descricao, double qtd, double unitario, double total, int tipo = 0)
{
    return {{"id", "x"}, {"descricao", descricao}, {"quantidade", qtd}, {"vendaunitario", unitario},
            {"vendatotal", total}, {"tipo", tipo}, {"entrega", "SOLICITADO"}};
}
}

class CupomTextoTeste : public CupomFixture
{
};

// Every block of both variants at the three common paper widths, accents as printed.
TEST_F(CupomTextoTeste, TextosDeReferencia)
{
    // One reference text: the layout variant, the kind of print, the paper width in characters and
    // the file that holds the expected result.
    struct Caso
    {
        VarianteCupom variante;
        QString tipo;
        int largura;
        QString arquivo;
    };
    const QList<Caso> casos = {
        {VarianteCupom::Desktop, kImpressaoCupom, 32, "cupom-32.txt"},
        {VarianteCupom::Desktop, kImpressaoCupom, 40, "cupom-40.txt"},
        {VarianteCupom::Desktop, kImpressaoCupom, 48, "cupom-48.txt"},
        {VarianteCupom::Desktop, kImpressaoEntregaTodos, 32, "cozinha-32.txt"},
        {VarianteCupom::Desktop, kImpressaoEntregaTodos, 40, "cozinha-40.txt"},
        {VarianteCupom::Desktop, kImpressaoEntregaTodos, 48, "cozinha-48.txt"},
        {VarianteCupom::Paginas, kImpressaoCupom, 32, "paginas-cupom-32.txt"},
        {VarianteCupom::Paginas, kImpressaoCupom, 40, "paginas-cupom-40.txt"},
        {VarianteCupom::Paginas, kImpressaoCupom, 48, "paginas-cupom-48.txt"},
        {VarianteCupom::Paginas, kImpressaoEntregaTodos, 32, "paginas-cozinha-32.txt"},
        {VarianteCupom::Paginas, kImpressaoEntregaTodos, 40, "paginas-cozinha-40.txt"},
        {VarianteCupom::Paginas, kImpressaoValeTodos, 48, "paginas-vale-48.txt"},
    };
    for (const Caso& c : casos) {
        const DadosCupom d = dados(false, c.variante);
        // The receipt takes the whole sale, whereas the other kinds take just the lines of the
        // kitchen, filtered by the kind of print.
        const auto itens = c.tipo == kImpressaoCupom ? d.itens : itensDoLocal(d.itens, kCozinha, c.tipo);
        const QString texto = gerarTextoCupom(d, itens, opcoes(c.largura, c.tipo, c.variante));
        EXPECT_EQ(texto.toStdString(), golden(c.arquivo, texto).replace("\n", "\r\n").toStdString()) << c.arquivo.toStdString();
        // Looks for an LF that has no CR before it, so that a wrong line ending is reported as
        // such and not just as a difference from the reference.
        EXPECT_FALSE(texto.contains(QRegularExpression("[^\r]\n"))) << "linhas terminam em CR LF";
    }
}

TEST_F(CupomTextoTeste, LinhaDeItemComPrecoNaColunaFinal)
{
    struct Caso
    {
        QVariantMap linha;
        QStringList esperadas;
    };

    // A single line fills 32 columns: "2 X-Burger" takes 10 and "R$ 30,00" takes 8, which leaves
    // 14 blanks. In the pizza case "1 Pizza Grande Calabresa" would take 24 and leave no blank
    // before the 8 of the price, so Calabresa moves down. The unit price appears in the cases
    // where it differs from the line total: 3 at 10,00 shows it, 2 at 30,00 with total 30,00 does
    // not.
    const QList<Caso> casos = {
        // The worked examples: the price ends in column 32, a long text goes on below.
        {linhaVenda("X-Burger", 2, 30, 30), {"2 X-Burger" + QString(14, ' ') + "R$ 30,00"}},
        {linhaVenda("Pizza Grande Calabresa com Borda Recheada", 1, 59.90, 59.90),
         {"1 Pizza Grande" + QString(10, ' ') + "R$ 59,90", "Calabresa com Borda Recheada"}},
        {linhaVenda("Meia", 0.5, 20, 10), {" 1/2 Meia (R$ 20,00)" + QString(4, ' ') + "R$ 10,00"}},
        {linhaVenda("Terço", 0.333, 30, 9.99), {" 1/3 Terço (R$ 30,00)" + QString(4, ' ') + "R$ 9,99"}},
        {linhaVenda("Kg", 1.5, 10, 15), {"1,5 Kg (R$ 10,00)" + QString(7, ' ') + "R$ 15,00"}},
        {linhaVenda("Unitário", 3, 10, 30), {"3 Unitário (R$ 10,00)" + QString(3, ' ') + "R$ 30,00"}},
        {linhaVenda("BACON", 1, 3, 3, 1), {" + BACON" + QString(17, ' ') + "R$ 3,00"}},
        {linhaVenda("OVO", 2, 1.5, 3, 1), {" + 2 OVO (R$ 1,50)" + QString(7, ' ') + "R$ 3,00"}},
        {linhaVenda("Brinde", 1, 0, 0), {"1 Brinde" + QString(24, ' ')}},
        {linhaVenda("PIZZA MEIO A MEIO", 1, 0, 0, 4), {"PIZZA MEIO A MEIO" + QString(15, ' ')}},
        {linhaVenda("Preço", 1, 1000000, 1000000), {"1 Preço" + QString(10, ' ') + "R$ 1.000.000,00"}},
        // The unit price never splits: it goes below whole.
        {linhaVenda("Refrigerante Lata", 3, 5.5, 16.5), {"3 Refrigerante Lata" + QString(5, ' ') + "R$ 16,50", "(R$ 5,50)"}},
        // No word fits before the price: the text wraps and the price stands on its own line.
        {linhaVenda("PIZZAGIGANTEMEIOAMEIOCOMBORDA", 1, 10, 10, 4),
         {"PIZZAGIGANTEMEIOAMEIOCOMBORDA", QString(24, ' ') + "R$ 10,00"}},
    };
    for (const Caso& c : casos) {
        const QStringList t = linhasTexto(gerarTextoCupom(vendaDeUmaLinha(c.linha), {c.linha}, opcoes(32)));
        // The item's position depends on the header above it, so its first line is searched for by
        // its whole text, blanks included.
        const qsizetype i = t.indexOf(c.esperadas.first());
        ASSERT_GE(i, 0) << c.linha.value("descricao").toString().toStdString() << "\n"
                        << t.join("\n").toStdString();
        // value() gives an empty string past the end, so missing continuation lines show up as a
        // failed comparison and not as a bad access.
        for (int k = 0; k < c.esperadas.size(); ++k) EXPECT_EQ(t.value(i + k).toStdString(), c.esperadas[k].toStdString());
        // A line without a price, such as "1 Brinde", is padded to the full width as well: 8
        // characters and 24 blanks.
        if (c.esperadas.size() == 1) EXPECT_EQ(t[i].size(), 32);
    }
}

// At every width no amount is cut across lines or glued to the text before it, every line
// fits, and the words of addresses wrap at blanks.
TEST_F(CupomTextoTeste, ValoresInteirosEmQualquerLargura)
{
    // A label longer than some widths and an amount that needs a line of its own on them.
    pagamento("pg5", 1, "CARTÃO CRÉDITO PARCELADO", "MASTERCARD", 1234.56, 1, 5);
    executar("UPDATE \"comercios\" SET \"total\" = 1234567.89 WHERE \"id\" = ?", {kVenda});
    static const QRegularExpression dinheiro(QStringLiteral("R\\$ [0-9.]+,[0-9]{2}"));
    // Finds a currency symbol that touches the text before it (a blank, bracket, plus or minus is
    // allowed), and a line that ends right after the symbol or before the decimals, as "R$ 1.234"
    // would.
    static const QRegularExpression colado(QStringLiteral("[^ (+-]R\\$|R\\$$|R\\$ *[0-9.]*$"));
    for (const VarianteCupom v : {VarianteCupom::Desktop, VarianteCupom::Paginas})
        for (int largura : {20, 24, 32, 40}) {
            const DadosCupom d = dados(false, v);
            const QString texto = gerarTextoCupom(d, d.itens, opcoes(largura, kImpressaoCupom, v));
            const QStringList linhas = linhasTexto(texto);
            for (const QString& l : linhas) {
                EXPECT_LE(l.size(), largura) << largura << " '" << l.toStdString() << "'";
                EXPECT_FALSE(colado.match(l).hasMatch()) << largura << " '" << l.toStdString() << "'";
                if (l.contains("R$")) EXPECT_TRUE(dinheiro.match(l).hasMatch()) << l.toStdString();
            }
            // The postal codes are tested along with the amounts, because a break at their hyphen
            // would split them just as badly.
            for (const char* inteiro : {"R$ 1.234.567,89", "R$ 1.234,56", "04000-000", "01001-000"})
                EXPECT_TRUE(texto.contains(QString::fromUtf8(inteiro))) << largura << " " << inteiro << "\n"
                                                                       << texto.toStdString();
            // The text must hold ordinary blanks only; a no-break space would also escape the
            // blanks in the patterns above.
            EXPECT_FALSE(texto.contains(QChar(0x00A0)));
        }
    // The long label wraps at a blank and the amount stands on the right of its own line.
    const QStringList t = linhasTexto(gerarTextoCupom(dados(), dados().itens, opcoes(24)));
    // The label has 24 characters, exactly the width used here, so it fills its line and the card
    // brand goes to the next one.
    const qsizetype i = t.indexOf(QStringLiteral("CARTÃO CRÉDITO PARCELADO"));
    ASSERT_GE(i, 0) << t.join("\n").toStdString();
    EXPECT_EQ(t.value(i + 1), "MASTERCARD");
    // "+R$ 1.234,56" has 12 characters, so 12 blanks push it to the right edge of 24.
    EXPECT_EQ(t.value(i + 2), QString(12, ' ') + "+R$ 1.234,56");
}

// The change follows the cash it was given from, whatever the order the entries were read in.
TEST_F(CupomTextoTeste, TrocoLogoAposSeuDinheiro)
{
    struct Caso
    {
        QString troco; // its id: the one read first when the times tie
        int minutoDinheiro, minutoTroco, minutoCartao;
    };
    // With equal times, "a0" sorts before the cash entry "m5" and "z9" after it. In the third case
    // the change is recorded at minute 9, later than the card payment at minute 7, and must still
    // come before it.
    for (const Caso& c : QList<Caso>{{"a0", 5, 5, 7}, {"z9", 5, 5, 7}, {"a0", 5, 9, 7}}) {
        // Each case starts without entries, since the ids m5 and k7 are used again every time.
        executar("DELETE FROM \"lancamentos\"");
        pagamento(c.troco, -1, "DINHEIRO", "", 8, 1, c.minutoTroco, "TROCO");
        pagamento("m5", 1, "DINHEIRO", "", 50, 1, c.minutoDinheiro);
        pagamento("k7", 1, "CARTÃO CRÉDITO", "VISA", 10, 1, c.minutoCartao);
        const QStringList t = linhasTexto(gerarTextoCupom(dados(), dados().itens, opcoes(32)));
        const qsizetype dinheiro = t.indexOf(QRegularExpression("^DINHEIRO .*\\+R\\$ 50,00$"));
        ASSERT_GE(dinheiro, 0) << t.join("\n").toStdString();
        EXPECT_TRUE(t.value(dinheiro + 1).startsWith("TROCO")) << c.troco.toStdString() << " " << c.minutoTroco << "\n"
                                                               << t.join("\n").toStdString();
        EXPECT_TRUE(t.value(dinheiro + 1).endsWith("-R$ 8,00"));
    }
}

// Instalments made together (one issue time) are listed by due date, whatever their ids.
TEST_F(CupomTextoTeste, ParcelasPelaOrdemDoVencimento)
{
    executar("DELETE FROM \"lancamentos\"");
    const struct
    {
        const char* id;
        const char* parcela;
        // The ids run against the due dates: ordering by id would give 2/3, 3/3, 1/3.
        QDate vencimento;
    } parcelas[] = {{"a1", "2/3", QDate(2024, 5, 5)}, {"b2", "3/3", QDate(2024, 6, 5)}, {"c3", "1/3", QDate(2024, 4, 5)}};
    for (const auto& p : parcelas) {
        // The same minute for the three entries makes the issue time useless for ordering, so the
        // due date has to decide.
        pagamento(p.id, 2, "A PRAZO", "", 100, 1, 10);
        executar("UPDATE \"lancamentos\" SET \"parcela\" = ?, \"vencimento\" = ? WHERE \"id\" = ?",
                 {p.parcela, p.vencimento, p.id});
    }
    const QStringList t = linhasTexto(gerarTextoCupom(dados(), dados().itens, opcoes(40)));
    QStringList vistas;
    // Picks out the instalment lines by their leading date and " * ", keeping just the "1/3" part
    // in the order printed.
    for (const QString& l : t)
        if (const auto m = QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\* (\\d/3)").match(l); m.hasMatch())
            vistas << m.captured(1);
    EXPECT_EQ(vistas, QStringList({"1/3", "2/3", "3/3"})) << t.join("\n").toStdString();
}

TEST_F(CupomTextoTeste, TotalAPagarSoAcimaDeCincoCentavos)
{
    struct Caso
    {
        int tipo;
        double lancado;
        bool aPagar;
    };
    // The first two cases are one cent apart, on either side of the limit. Tipo 1 also shows the
    // line, while tipo 2 and 4 leave it out even with nothing paid.
    for (const Caso& c : QList<Caso>{{0, 117.05, false}, {0, 117.04, true}, {1, 100, true}, {2, 0, false}, {4, 0, false}}) {
        executar("UPDATE \"comercios\" SET \"tipo\" = ? WHERE \"id\" = ?", {c.tipo, kVenda});
        OpcoesCupom o = opcoes(32);
        // The amount already paid is given through the options, so the cases need no change to the
        // payment rows.
        o.totallancado = c.lancado;
        const QString t = gerarTextoCupom(dados(), dados().itens, o);
        EXPECT_EQ(t.contains("TOTAL A PAGAR:"), c.aPagar) << c.tipo << " " << c.lancado;
    }
}

TEST_F(CupomTextoTeste, CabecalhoRodapeMargemEOpcoes)
{
    const DadosCupom d = dados();
    OpcoesCupom o = opcoes(32);
    // The blanks after the dashes are there on purpose: the printed line is expected without them.
    // The custom header takes the place of the company name and the titles, as the list of absent
    // texts checks.
    o.personalizadocabecalho = "FECHAMENTO DE CONTA\r\n" + QString(32, '-') + "  \r\n";
    o.personalizadorodape = "-";
    o.ocultarfuncionario = 1;
    QStringList t = linhasTexto(gerarTextoCupom(d, d.itens, o));
    EXPECT_EQ(t.value(0), "FECHAMENTO DE CONTA");
    EXPECT_EQ(t.value(1), QString(32, '-'));
    for (const char* fora : {"LANCHONETE", "RELATÓRIO DE VENDA", "CUPOM NÃO FISCAL", "Funcionário:", "Obrigado", "www."})
        EXPECT_FALSE(t.join("\n").contains(QString::fromUtf8(fora))) << fora;

    // Starts again from fresh options, so the custom header and footer do not carry over.
    o = opcoes(32);
    o.margem = 2;
    o.mostrarDataAbertura = o.mostrarFuncionario = o.mostrarTempo = o.mostrarDataImpressao = false;
    t = linhasTexto(gerarTextoCupom(d, d.itens, o));
    EXPECT_EQ(t.value(0).left(2), "  ");
    // The margin is added outside the width: a rule is 32 dashes with 2 blanks on both sides, 36
    // characters in all.
    for (const QString& l : t)
        if (l.trimmed().startsWith("---")) EXPECT_EQ(l, "  " + QString(32, '-') + "  ");
    // The texts pair with the four switches turned off above: opening date, employee, elapsed time
    // and print date.
    for (const char* fora : {"05/03/2024 19:30:00", "Funcionário:", "Tempo:", "IMPRESSO EM"})
        EXPECT_FALSE(t.join("\n").contains(QString::fromUtf8(fora))) << fora;
}

TEST_F(CupomTextoTeste, QuebraNoAsteriscoNoPedido)
{
    // Blanks around an asterisk are dropped, and each part after one starts a new line with a
    // single blank before its asterisk.
    EXPECT_EQ(quebrarLinhasAsterisco("2 X-Burger*sem cebola * bem passado", 32), "2 X-Burger\r\n *sem cebola\r\n *bem passado");
    const QVariantMap l = linhaVenda("Lanche*sem sal", 1, 10, 10);
    DadosCupom d = vendaDeUmaLinha(l);
    OpcoesCupom o = opcoes(32, kImpressaoEntregaTodos);
    o.quebrarLinhasAsterisco = true;
    const QStringList t = linhasTexto(gerarTextoCupom(d, {l}, o));
    // This is an exact match, so it also shows that an order line has neither a price nor padding
    // to the full width, unlike the receipt.
    const qsizetype i = t.indexOf("1 Lanche");
    ASSERT_GE(i, 0) << t.join("\n").toStdString();
    EXPECT_EQ(t.value(i + 1), " *sem sal");
}

TEST_F(CupomTextoTeste, ItensIguaisAgrupados)
{
    // Adds one more X-BURGER at 15. The expected 3 and 45 therefore include the 2 burgers worth 30
    // that the fixture already holds.
    linha("l11", "pburger", 0, "X-BURGER", 1, 15, 15, 11, "gar");
    const DadosCupom d = dados(true);
    int burgers = 0;
    // Counting the matches as well as checking their sums catches a grouping that adds up the
    // amounts but leaves the second line in the list.
    for (const QVariantMap& i : d.itens)
        if (i.value("descricao") == "X-BURGER") {
            ++burgers;
            EXPECT_DOUBLE_EQ(i.value("quantidade").toDouble(), 3);
            EXPECT_DOUBLE_EQ(i.value("vendatotal").toDouble(), 45);
        }
    EXPECT_EQ(burgers, 1);
}

// Each place gets its requested lines; what was printed does not go again.
TEST_F(CupomTextoTeste, LocaisEItensDosPedidos)
{
    EXPECT_EQ(locaisProducaoComercio(banco(), kVenda, kImpressaoEntregaNovos), (QStringList{kBar, kCozinha}));
    const DadosCupom d = dados();
    QStringList cozinha;
    // The place is passed in upper case to show that its lines are found whatever the case of the
    // name.
    for (const QVariantMap& i : itensDoLocal(d.itens, kCozinha.toUpper(), kImpressaoEntregaNovos)) cozinha << i["id"].toString();
    EXPECT_EQ(cozinha, (QStringList{"l1", "l2", "l3", "l4", "l5", "l6"}));
    // An empty place selects nothing, even when all lines are asked for.
    EXPECT_TRUE(itensDoLocal(d.itens, QString(), kImpressaoEntregaTodos).isEmpty());

    // Marks the lines as already synchronised, so the checks below can tell that printing l8 sets
    // its flag back to 0 while l1 keeps its 1.
    executar("UPDATE \"comerciositens\" SET \"sincronizado\" = 1");
    QString erro;
    ASSERT_TRUE(marcarItensImpressos(banco(), {"l8"}, &erro)) << erro.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"impresso\" = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"comerciositens\" WHERE \"id\" = 'l8'").toInt(), 0);
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"comerciositens\" WHERE \"id\" = 'l1'").toInt(), 1);
    // The bar's only line is printed: the bar is no longer a place of the new lines.
    EXPECT_EQ(locaisProducaoComercio(banco(), kVenda, kImpressaoEntregaNovos), QStringList{kCozinha});
    // Asking for all lines ignores the printed mark, so the bar is still listed and its line can
    // be printed again.
    EXPECT_EQ(locaisProducaoComercio(banco(), kVenda, kImpressaoEntregaTodos), (QStringList{kBar, kCozinha}));
    EXPECT_TRUE(itensDoLocal(dados().itens, kBar, kImpressaoEntregaNovos).isEmpty());
    EXPECT_EQ(itensDoLocal(dados().itens, kBar, kImpressaoEntregaTodos).size(), 1);
    // A delivered line is no longer requested.
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'ENTREGUE' WHERE \"id\" = 'l8'");
    // Delivery, unlike printing, takes the line out of both kinds of order: here even the one that
    // asks for all lines.
    EXPECT_TRUE(itensDoLocal(dados().itens, kBar, kImpressaoEntregaTodos).isEmpty());
}
