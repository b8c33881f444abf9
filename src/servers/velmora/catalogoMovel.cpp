/*
 * Builds the HTML of the phones' catalogue from the database: category cards with their product
 * lists and half-and-half choosers, a form for each price, and the complements with the script
 * that looks them up. Most blocks are written hidden and found by element id, so ids and script
 * function names are a contract between these functions and the page's script. Texts from the
 * database go through html, and first through jsTexto when they are arguments of a script call in
 * an attribute. A database error is logged and gives an empty part or a notice instead of stopping
 * the page.
 */
#include "servers/velmora/catalogoMovel.h"

#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "servers/comum/logServidor.h"
#include "registers/categorias/funcaoComplementos.h"
#include "servers/velmora/paginaMovel.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {
// The company condition of every catalogue query, on the alias given.
QString daEmpresa(const char* alias)
{
    const QString a = QLatin1String(alias);
    // Rows without a company belong to all of them. The text holds one placeholder, so each use
    // needs one company value in the list of bound values, and the outer parentheses keep the ORs
    // together beside the ANDs of the query.
    return "(" + a + ".\"empresaid\" = CAST(? AS VARCHAR(32)) OR " + a + ".\"empresaid\" = '' OR " + a + ".\"empresaid\" IS NULL)";
}

// Binds the values by position, in the order of the placeholders in sql. Every failure is thrown
// with the database's text, so callers need a try around both the call and the reading of the
// rows.
QSqlQuery consultar(const QString& sql, const QVariantList& valores)
{
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) throw std::runtime_error(("banco de dados não conectado: " + formBanco().ultimoErro()).toStdString());
    QSqlQuery q(db);
    // Set before the query runs: rows are then read once, from first to last, without the driver
    // having to keep them for going back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

QString empresa() { return lerSessao(&TSessaoGlobal::empresaId); }

QString moeda(const QVariant& v) { return moedaMovel(v.toDouble()); }

// Filled by position from the first query of movelCategorias, so the members must keep the order
// of its columns.
struct Categoria
{
    QString id, nome, obs;
    int meiominimo = 0, meiomaximo = 0;
};

// A category whose unit may be shared between flavours, as the order-tab web app offers it: up
// to two flavours or more (with a least of 1 a unit may also stay one flavour).
bool divideUnidade(int meiominimo, int meiomaximo) { return std::max(meiominimo, meiomaximo) > 1; }

// One product in a category's list. preco comes from the highest of the item's prices: with prices
// of 20 and 35, the list is built from 35.
struct ItemLista
{
    QString id, nome;
    double preco = 0;
};

// One price that can be a part of a divided unit. nome is the name of the price (a size, for
// example) and item the name of the product; escolhaDivisao groups by the first and shows both on
// the button.
struct PrecoDivisao
{
    QString id, nome, item;
    double venda = 0;
};

QString listaProdutos(const Categoria& c, const QList<ItemLista>& itens)
{
    const QString id = html(c.id);
    // Two layers, undone by the browser in reverse: html is decoded when the attribute is read,
    // then the script sees the literal that jsTexto made. Swapping them would let a quote in an id
    // end the attribute or the literal.
    const QString js = html(jsTexto(c.id));
    QString s = "<!-- produtos da Categoria " + id + " -->\r\n<div id=\"cat-" + id + "\" style=\"display:none\"><div class=\"row\">\r\n";
    s += "<p><a class=\"btn btn-secondary btn\" onclick=\"mostrarCategorias(" + js
         + ")\"><i class=\"bi bi-skip-backward-fill\"></i> Voltar para Categorias</a></p>\r\n";
    // An empty category still gets its block, with the link back and a notice, because its card
    // can be touched like any other.
    if (itens.isEmpty()) {
        s += alertaMovel(QStringLiteral("warning"), QStringLiteral("AVISO: Nenhum produto cadastrado nessa categoria!")) + "\r\n";
    } else {
        s += "<h1>" + html(c.nome) + "</h1>\r\n";
        for (const ItemLista& i : itens)
            s += "<div class=\"col-6\" onclick=\"ocultarProdutosCategorias(" + js + ", " + html(jsTexto(i.id))
                 + ")\"><div class=\"card text-bg-warning mb-3\"><div class=\"card-header\"><h5>" + html(i.nome)
                 + "<br><span class=\"badge bg-success\">" + moedaMovel(i.preco) + "</span></h5></div></div></div>\r\n";
    }
    s += "</div></div><!-- FIM CATEGORIA: " + id + " --><br>\r\n";
    return s;
}

// Writes one hidden block for each price name, as only portions of the same name are mixed. It
// needs precos sorted by nome: "Grande", "Grande", "Pequena" give two blocks, with two buttons and
// one; unsorted, a name would come twice with the same element id.
QString escolhaDivisao(const Categoria& c, const QList<PrecoDivisao>& precos)
{
    QString s;
    const QString js = html(jsTexto(c.id));
    qsizetype i = 0;
    while (i < precos.size()) {
        const QString nomePreco = precos[i].nome;
        // Category and price name together make the id: category 7 and "Grande" give
        // divisaocategoria7Grande. The button written by movelProdutosEditar passes the same two
        // values to mostrarDivisao.
        const QString escolha = "divisaocategoria" + c.id + nomePreco;
        s += "<div id=\"" + html(escolha) + "\" style=\"display:none\"><div class=\"card border-info\"><div class=\"card-body\">\r\n";
        s += "<hr><h1>Itens Escolhidos *" + html(nomePreco) + "<small><small>(1 Unidade)</small></small></h1>\r\n";
        s += "<div id=\"" + html("divisaomsg" + c.id + nomePreco) + "\" style=\"display:block\" class=\"d-grid gap-2\"></div>\r\n";
        s += "<obs></obs><complementos></complementos>\r\n<hr><h1>Itens Disponíveis</h1>"
             + alertaMovel(QStringLiteral("info"), QStringLiteral("Toque no nome do item para escolher!")) + "\r\n";
        // Moves the same index as the outer loop, so that one goes on at the next price name. The
        // first price of a group always matches, so every round advances.
        for (; i < precos.size() && precos[i].nome == nomePreco; ++i) {
            const PrecoDivisao& p = precos[i];
            // The script gets the id and name of the price, not of the product; the price id is
            // enough to tell which product it belongs to.
            s += "<div class=\"d-grid gap-2\"><button type=\"button\" class=\"btn btn-danger\" onclick=\"incluirDivisao(" + js + ", "
                 + html(jsTexto(p.id)) + ", " + html(jsTexto(p.nome)) + ")\">" + html(p.item) + " " + html(p.nome)
                 + " <span class=\"badge bg-black\">" + moedaMovel(p.venda) + "</span></button></div><p></p>\r\n";
        }
        s += "<hr><button type=\"button\" class=\"btn btn-secondary btn-lg\" onclick=\"voltarDaDivisao(" + js + ", " + html(jsTexto(escolha))
             + ")\"><i class=\"bi bi-skip-backward-fill\"></i> Voltar</button> <button type=\"button\" class=\"btn btn-primary btn-lg\" "
               "onclick=\"incluirTodaDivisao("
             + html(jsTexto(escolha))
             + ")\"><i class=\"bi bi-cart-plus-fill\" style=\"font-size: 1.5rem;\"></i> <strong>Adicionar ao Pedido</strong></button>"
               "</div></div></div><!-- Fecha Divs -->\r\n";
    }
    return s;
}
}

// Turns a free text into one check box for each piece between separators: "Sem cebola, sem sal"
// becomes "Sem cebola* sem sal" and then two boxes, trimmed. A text without a separator gives
// nothing at all.
QString movelOBS(const QString& observacao)
{
    QString t = observacao;
    // Done before the single characters: otherwise the two characters of one line end would become
    // two stars, with an empty piece between them.
    t.replace(QLatin1String("\r\n"), QLatin1String("*"));
    static const QRegularExpression separadores(QStringLiteral("[,#.|\r\n]"));
    // Inside the brackets the dot and the bar are plain characters, so a dot within a number
    // separates too: "1.5 kg" is cut into "1" and "5 kg".
    t.replace(separadores, QStringLiteral("*"));
    const QStringList partes = t.trimmed().split(u'*');
    if (partes.size() < 2) return {};
    QString s = QStringLiteral("<p>");
    for (const QString& parte : partes) {
        const QString texto = parte.trimmed();
        // A new id at each call keeps the label tied to its own box even when two categories offer
        // the same observation.
        const QString id = "id-preco" + novoId() + "obsforid";
        s += "<div class=\"form-check\"><input class=\"form-check-input\" type=\"checkbox\" value=\"\" id=\"" + id + "\" onclick=\"incluirOBS("
             + html(jsTexto(texto)) + ", " + html(jsTexto(id)) + ")\"><label class=\"form-check-label\" for=\"" + id + "\">" + html(texto)
             + "</label></div>";
    }
    return s + "</p>";
}

// Reads everything first, grouped by category id, and then writes the page from memory, so the
// number of queries does not grow with the number of categories.
QString movelCategorias()
{
    QList<Categoria> categorias;
    QHash<QString, QList<ItemLista>> itens;
    QHash<QString, QList<PrecoDivisao>> divisoes;
    try {
        QSqlQuery q = consultar("SELECT c.\"id\", c.\"nome\", c.\"obs\", c.\"meiominimo\", c.\"meiomaximo\" FROM \"categorias\" c "
                                "WHERE c.\"status\" = 1 AND c.\"tipo\" = 'produtos' AND COALESCE(c.\"online\", 1) <> 0 AND "
                                    + daEmpresa("c") + " ORDER BY c.\"ordem\", c.\"nome\"",
                                {empresa()});
        while (q.next())
            categorias.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(), q.value(4).toInt()});
        // One read for the items of every category, one for the half-and-half prices.
        QSqlQuery qi = consultar("SELECT i.\"categoriaid\", i.\"id\", i.\"nome\", (SELECT MAX(p.\"venda\") FROM \"itensprecos\" p "
                                 "WHERE p.\"itemid\" = i.\"id\") FROM \"itens\" i WHERE i.\"status\" = 1 AND COALESCE(i.\"online\", 1) <> 0 AND "
                                     + daEmpresa("i") + " ORDER BY i.\"nome\"",
                                 {empresa()});
        while (qi.next())
            itens[qi.value(0).toString()].append({qi.value(1).toString(), qi.value(2).toString(), qi.value(3).toDouble() + 0.0001});
        // The condition on meiominimo and meiomaximo is divideUnidade written in SQL; the two must
        // change together, or a chooser would come without prices. Sorting by price name first is
        // what escolhaDivisao relies on.
        QSqlQuery qd = consultar("SELECT i.\"categoriaid\", p.\"id\", p.\"nome\", i.\"nome\", p.\"venda\" FROM \"itensprecos\" p "
                                 "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" "
                                 "WHERE p.\"status\" = 1 AND i.\"status\" = 1 AND (c.\"meiominimo\" > 1 OR c.\"meiomaximo\" > 1) AND "
                                     + daEmpresa("i") + " ORDER BY p.\"nome\", i.\"nome\"",
                                 {empresa()});
        while (qd.next())
            divisoes[qd.value(0).toString()].append({qd.value(1).toString(), qd.value(2).toString(), qd.value(3).toString(), qd.value(4).toDouble()});
    } catch (const std::exception& e) {
        registrarErroServidor("Categorias do móvel: " + QString::fromUtf8(e.what()));
        // The categories drive the loop below, so clearing them is enough to leave out everything
        // that was read, and a failure in a later query does not show cards whose products are
        // missing.
        categorias.clear();
    }

    QString s = "<div id=\"categorias\" style=\"display:block\"><p><div class=\"row\">\r\n";
    // Kept apart from s because the cards must stay inside the row, while the lists and choosers
    // go after it is closed.
    QString listas, escolhas, areasDivisao;
    for (const Categoria& c : categorias) {
        if (!c.obs.trimmed().isEmpty())
            s += "<div id=\"obs-oculta\" style=\"display: none;\"><div id=\"obs" + html(c.id) + "\">" + movelOBS(c.obs) + "</div></div>\r\n";
        s += "<div class=\"col-6\" onclick=\"ocultarCategorias(" + html(jsTexto(c.id)) + ", " + QString::number(c.meiominimo) + ", "
             + QString::number(c.meiomaximo) + ")\"><div class=\"card text-bg-danger mb-3\"><div class=\"card-header\"><h3>"
             + html(c.nome) + "</h3></div></div></div>\r\n";
        // value answers an empty list for a category that has no products, which listaProdutos
        // turns into its notice.
        listas += listaProdutos(c, itens.value(c.id));
        if (divideUnidade(c.meiominimo, c.meiomaximo)) {
            escolhas += escolhaDivisao(c, divisoes.value(c.id));
            areasDivisao += "<div id=\"itensdivisao\" style=\"display:none\"><div id=\"itensdivisaooculta\" style=\"display:none\">"
                            "<hr><h1>Conteudo Oculto OK: </h1><hr></div><h1>Itens Divididos</h1><hr></div>\r\n";
        }
    }
    s += "</div></div></p><!-- fim das divs categorias e row -->\r\n";
    return s + areasDivisao + listas + escolhas;
}

// Writes one card for each price, inside a hidden div for each product. The sort by product id
// keeps the prices of one product together, so a change of id is the sign to close one div and
// open the next. For prices of A, A and B: open A, two cards, close A, open B, one card, and the
// end closes B.
FormulariosProdutos movelProdutosEditar()
{
    FormulariosProdutos f;
    QStringList produtos, divisoes;
    try {
        QSqlQuery q = consultar("SELECT i.\"id\", i.\"nome\", i.\"categoriaid\", p.\"id\", p.\"nome\", p.\"venda\", c.\"meiominimo\", c.\"meiomaximo\" "
                                "FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                                "LEFT JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" "
                                "WHERE p.\"status\" = 1 AND i.\"status\" = 1 AND "
                                    + daEmpresa("i") + " ORDER BY i.\"id\", p.\"nome\", p.\"id\"",
                                {empresa()});
        QString anterior;
        while (q.next()) {
            const QString item = q.value(0).toString();
            const QString categoria = q.value(2).toString();
            const QString preco = q.value(3).toString();
            const QString nomePreco = q.value(4).toString();
            // Already escaped here, so it goes as it is into the markup below; escaping again
            // would show the entities as text. The trim drops the space left by a price without a
            // name.
            const QString nome = html((q.value(1).toString() + " " + nomePreco).trimmed());
            const QString valor = moeda(q.value(5));
            // The category comes by a LEFT JOIN, so a product without one is still listed: its
            // limits are null, read as 0, and it is not divided.
            const bool meioAMeio = divideUnidade(q.value(6).toInt(), q.value(7).toInt());
            const QString idPreco = html(preco);
            const QString jsPreco = html(jsTexto(preco));
            produtos << QString() << QString() << QStringLiteral("<!-- comecoprodutoform -->");
            if (item != anterior) {
                // The first product has no earlier div to close, which the empty anterior tells.
                if (!anterior.isEmpty()) produtos << QStringLiteral("</div><!-- FECHA A DIV NO INICIO DA OUTRA LINHA -->");
                produtos << "<div id=\"" + html(item) + "\" style=\"display:none\">"
                         << "<p><a class=\"btn btn-secondary\" onclick=\"mostrarProdutosCategorias(" + html(jsTexto(categoria)) + ", "
                                + html(jsTexto(item)) + ")\"><i class=\"bi bi-skip-backward-fill\"></i> Voltar</a></p>";
                anterior = item;
            }
            // Hidden pieces of the price: fiv- is the visible line and fi- the form fields that go
            // with it. data-valor is the rounded amount with a decimal point whatever the locale,
            // for the script to calculate with, while the badge carries the formatted text.
            produtos << "<div style=\"display:none\">"
                     << "<div id=\"fiv-" + idPreco + "\" data-valor=\"" + QString::number(arredondarDinheiro(q.value(5).toDouble()), 'f', 2)
                            + "\"><a class=\"btn btn-warning\">#qtd " + nome + " <span class=\"badge bg-success\">" + valor
                            + "</span><nomeextra></nomeextra></a><!--complementos--></div>"
                     << "<div id=\"fi-" + idPreco + "\">proid:<input name=\"produtoid[]\" value=\"" + html(item)
                            + "\"> preid:<input name=\"precoid[]\" value=\"" + idPreco + "\"> Des:<input name=\"descricao[]\" value=\"" + nome
                            + "&lt;nomeextra&gt;\"> Qtd:<input name=\"quantidade[]\" value=\"1\" id=\"qtd" + idPreco
                            + "\"> Ag:<input name=\"agrupamento[]\" value=\"aaaaaaaaaaaaaaaaaaaaaaaaa\"></div>"
                     << "</div>"
                     << "<div class=\"card border-info\"><div class=\"card-body\" data-preco=\"" + idPreco + "\" data-categoria=\""
                            + html(categoria) + "\">"
                     << "<h5 class=\"card-title\">" + nome + " <span class=\"badge bg-success\">" + valor + "</span></h5>";
            // Passes the category and the price name, from which the id of the block made by
            // escolhaDivisao is formed.
            if (meioAMeio)
                produtos << "<p><a class=\"btn btn-info\" onclick=\"mostrarDivisao(" + html(jsTexto(categoria)) + ", " + html(jsTexto(item)) + ", "
                                + jsPreco + ", " + html(jsTexto(nomePreco)) + ")\">Personalizar Meio a Meio</a></p>";
            produtos << "Quantidade<div class=\"input-group mb-3\"><a class=\"btn btn-danger\" onclick=\"quantidadeMenos(" + jsPreco
                            + ")\">&nbsp;&nbsp; - &nbsp;&nbsp;</a><input type=\"number\" name=\"qtdvisual\" id=\"qtdvisual" + idPreco
                            + "\" class=\"form-control\" value=\"1\" min=\"1\" max=\"99\" style=\"text-align: center;\" required onclick=\"alterarQuantidade("
                            + jsPreco + ")\"><a class=\"btn btn-primary\" onclick=\"quantidadeMais(" + jsPreco + ")\">&nbsp;&nbsp; + &nbsp;&nbsp;</a></div>"
                     << "<p></p><obs></obs><div class=\"form-floating\"><textarea class=\"form-control\" placeholder=\"Clique para adicionar observaçoes\" id=\"ta-obs"
                            + idPreco + "\" name=\"obs\"></textarea><label for=\"ta-obs" + idPreco + "\">Observações</label></div><complementos></complementos><p></p>"
                     << "<input type=\"hidden\" name=\"descricao\" value=\"" + html(q.value(1).toString()) + "\">"
                     << "<div class=\"d-grid gap-2\"><a href=\"#carrinho\" class=\"btn btn-success\" onclick=\"incluirCarrinho(" + html(jsTexto(item))
                            + ", " + jsPreco + ")\"><i class=\"bi bi-cart-plus-fill\" style=\"font-size: 1.5rem;\"></i> <strong>Adicionar ao Pedido</strong></a></div>"
                     << "</div></div><hr>";
            if (meioAMeio)
                divisoes << "<div id=\"divisao" + idPreco + "\" style=\"display:none\"><!-- Começo Div Meio A Meio -->"
                         << "</div><!-- Fim Div Meio A Meio --> ";
        }
        // Closes the last product's div, which no following product closes. Without rows none was
        // opened, so nothing is written.
        if (!anterior.isEmpty()) produtos << QStringLiteral("<hr></div><!-- fim do ultimo produto -->");
    } catch (const std::exception& e) {
        registrarErroServidor("Produtos do móvel: " + QString::fromUtf8(e.what()));
        // Drops what was already written, as it could end inside an open product div and pull the
        // rest of the page into it.
        produtos.clear();
        divisoes.clear();
    }
    f.produtos = juntarLinhas(produtos);
    f.divisoes = juntarLinhas(divisoes);
    return f;
}

// Writes the complements twice in one pass: as hidden check boxes grouped by category, and as a
// script table from which obterComplemento answers by complement id.
QString funcaoMovelGerar()
{
    struct Complemento
    {
        // preco is the id of the price the complement sells, not an amount; the amount is valor.
        QString id, preco, categoria, texto;
        double valor = 0; // what the complement adds to its product's line
        int minimo = 0, maximo = 0; // the category's limits of choices
    };
    QList<Complemento> lista;
    // Read at every page: the statement stays prepared on the thread's connection.
    static const QString sql = "SELECT cp.\"id\", cp.\"precoid\", cp.\"categoriaid\", i.\"nome\", p.\"nome\", cp.\"preconovo\", p.\"venda\", "
                               "c.\"minimo\", c.\"maximo\" FROM \"complementos\" cp "
                               "JOIN \"categorias\" c ON c.\"id\" = cp.\"categoriaid\" JOIN \"itensprecos\" p ON p.\"id\" = cp.\"precoid\" "
                               "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE cp.\"status\" = 1 AND c.\"status\" = 1 AND c.\"tipo\" = 'produtos' AND "
                               + daEmpresa("c") + " AND i.\"status\" = 1 ORDER BY cp.\"categoriaid\", i.\"nome\"";
    QStringList campos;
    QList<QVector<QVariant>> linhas;
    QString erro;
    if (!formBanco().linhasPreparadas(sql, {empresa()}, &campos, &linhas, &erro)) {
        // The page shows only the log id; the database's own text stays in the log.
        const QString id = registrarErroServidor("Complementos do móvel: " + erro);
        return "<p>AVISO: Erro ao carregar complementos.<br>Informe ao suporte o código " + id + ".</p>";
    }
    // The indexes follow the columns of the SELECT above, so a column added in the middle moves
    // all those after it.
    for (const QVector<QVariant>& l : linhas)
        lista.append({l[0].toString(), l[1].toString(), l[2].toString(), (l[3].toString() + " " + l[4].toString()).trimmed(),
                      arredondarDinheiro(precoDoVinculo(l[5].toDouble(), l[6].toDouble())), l[7].toInt(), l[8].toInt()});
    // With no complements neither the block nor the script is written. The closing div further
    // down also counts on at least one row having opened a category.
    if (lista.isEmpty()) return {};

    QString s = "<div id=\"complementos\" style=\"display:none\">\r\n";
    QString script = QStringLiteral("<script>\r\nfunction obterComplemento(complementoid, html) {\r\n"
                                    "  var c = {\r\n");
    QString grupo;
    bool aberto = false;
    for (const Complemento& c : lista) {
        // Rows come sorted by category, so a change starts a new block. aberto covers the first
        // row, whose category could be empty and equal to the initial grupo. The limits of choices
        // go once on the block, not on each box.
        if (c.categoria != grupo || !aberto) {
            if (aberto) s += "</div><!-- fim div complemento da categoria -->\r\n";
            s += "<div id=\"complemento" + html(c.categoria) + "\" data-minimo=\"" + QString::number(c.minimo) + "\" data-maximo=\""
                 + QString::number(c.maximo) + "\"><h3>Complementos</h3>\r\n";
            grupo = c.categoria;
            aberto = true;
        }
        const QString caixa = "cplforid" + c.id + "cplprecoid";
        s += "<p><div class=\"form-check\"><input class=\"form-check-input\" type=\"checkbox\" value=\"\" id=\"" + html(caixa)
             + "\" onclick=\"marcarComplemento(" + html(jsTexto(c.id)) + ", " + html(jsTexto(caixa)) + ")\"><label class=\"form-check-label\" for=\""
             + html(caixa) + "\">" + html(c.texto)
             // What the complement adds to the line, beside its name.
             + (c.valor > 0 ? " <span class=\"badge text-bg-dark\">+ " + html(textoMoedaRegional(c.valor)) + "</span>" : QString())
             + "</label></div></p>\r\n";
        // Markup to be kept as a string in the script: the values are escaped for HTML here, and
        // jsTexto then wraps the whole for the script.
        const QString campos = "<!-- div form-complemento -->COMPLEMENTO FORM: <input name=\"produtoid[]\" value=\"precisa?\">"
                               "<input name=\"precoid[]\" value=\""
                               + html(c.preco) + "\"><input name=\"descricao[]\" id=\"d-" + html(c.id) + "\" value=\"" + html(c.texto)
                               + "\"><input name=\"quantidade[]\" value=\"1\" id=\"qtd" + html(c.id) + "\"><input name=\"agrupamento[]\" value=\""
                               + html(c.categoria) + "\"><!--  fim da div complementos -->";
        // The order is what obterComplemento reads by index: form fields, name, amount, formatted
        // amount. html is not applied around jsTexto, because a browser does not decode entities
        // inside a script element. The amount is written as a number with a point, such as 3.50.
        script += "    " + jsTexto(c.id) + ": [" + jsTexto(campos) + ", " + jsTexto(c.texto) + ", " + QString::number(c.valor, 'f', 2) + ", "
                  + jsTexto(textoMoedaRegional(c.valor)) + "],\r\n";
    }
    s += "</div><!-- fim div complemento da categoria -->\r\n</div>\r\n";
    // '1' answers the form fields, '0' the label for display, 'valor' the number and anything else
    // the plain name. The name is kept raw in the table, so the '0' branch escapes it before it
    // becomes markup. hasOwnProperty makes an unknown id answer an empty text, even one such as
    // toString that every object inherits.
    script += QStringLiteral("  };\r\n  var r = '';\r\n  if (c.hasOwnProperty(complementoid)) {\r\n"
                             "    if (html == '1') r = c[complementoid][0];\r\n"
                             "    else if (html == '0') r = '( + ) <span class=\"badge text-bg-dark\">' + c[complementoid][1].replace(/[&<>\"']/g, function (x) { return '&#' + x.charCodeAt(0) + ';'; }) + ' ' + c[complementoid][3] + '</span>';\r\n"
                             "    else if (html == 'valor') r = c[complementoid][2];\r\n"
                             "    else r = c[complementoid][1];\r\n"
                             "  }\r\n  return r;\r\n}\r\n</script>\r\n");
    return s + script;
}
