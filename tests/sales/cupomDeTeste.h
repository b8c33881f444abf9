/*
 * Stores one finished evening sale as database rows and gives receipt and ticket tests fixed
 * inputs to render it from. The set-up writes the company, people, production places and items
 * first, then the sale with its lines and payments, all tied together by one constant sale id. The
 * small insert helpers fill in the columns that tests do not vary. One method reads the stored
 * sale back through the real loader, and another builds print options whose totals and clock agree
 * with the rows. Dates and times are constants, so rendered text does not depend on the day of the
 * run.
 */
#pragma once
// A shop's evening sale for the receipt and ticket tests, written as rows: a company with its
// address, a customer, an employee and a deliverer, two production places (kitchen and bar),
// a burger with complements, a half-and-half pizza, a line typed without a register entry, a
// drink from the bar, discount, service fee, a delivery address and several payments, one of
// them pending and one the change given back.
#include "sales/comercioDeTeste.h"
#include "sales/impressao/funcaoCupomTexto.h"

#include <QDateTime>

class CupomFixture : public ComercioFixture
{
protected:
    // Exactly 32 characters, the same length the tab tests expect of a new sale's generated id.
    // Lines, payments and the delivery address all refer to it.
    static inline const QString kVenda = QStringLiteral("abcde1234567890abcde1234567890ab");
    static inline const QString kCozinha = QStringLiteral("locozinha");
    static inline const QString kBar = QStringLiteral("lobar");

    void SetUp() override
    {
        // Must come first: the base set-up creates the people, address and payment tables that the
        // inserts below fill.
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"empresas", "locais"});
        SessaoGlobal.sistemaSite = "www.quorvel.com.br";
        executar("INSERT INTO \"empresas\" (\"id\", \"nome\", \"apelido\", \"docfin\", \"fone1\", \"status\") "
                 "VALUES ('E1', 'LANCHES DO ZÉ LTDA', 'LANCHONETE DO ZÉ', '12.345.678/0001-90', '(11) 3333-4444', 1)");
        // The owner is given as id plus table name, so the company's address and the sale's
        // delivery address share one table.
        endereco("ende1", "E1", "empresas", "Rua das Flores", "123", "Sala 2", "Centro", "01001-000");
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('cli', 'MARIA JOSÉ DA SILVA', 1)");
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('fun', 'JOÃO CAIXA', 1)");
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('gar', 'ANA GARÇOM', 1)");
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('ent', 'CARLOS MOTO', 1)");
        local(kCozinha, "COZINHA");
        local(kBar, "BAR");
        // Each short name becomes an item and a price id: "burger" gives "iburger" and "pburger",
        // and the lines further down refer to the price id.
        itemDeLocal("burger", kCozinha);
        itemDeLocal("pizza", kCozinha);
        itemDeLocal("refri", kBar);
        itemDeLocal("bacon", kCozinha, 0); // a complement: its place does not make a ticket by itself

        // The amounts must agree with the rows below: the active lines add up to 111, less 5
        // discount plus 11.10 service gives 117.10. The identification has a space at each end.
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"identificacao\", "
                 "\"pessoaid\", \"funcionarioid\", \"entregadorid\", \"abertura\", \"fechamento\", \"subtotal\", "
                 "\"desconto\", \"acrescimo\", \"servico\", \"frete\", \"total\", \"obs\", \"entregastatus\", "
                 "\"entregatipo\", \"entregacontatos\") VALUES (?, 'E1', 0, 0, 12, ' MESA 4 ', 'cli', 'fun', 'ent', "
                 "?, ?, 111, 5, 0, 11.10, 0, 117.10, 'Sem pressa, tocar a campainha.', 1, 0, '(11) 98888-7777')",
                 {kVenda, QDateTime(QDate(2024, 3, 5), QTime(19, 30)), QDateTime(QDate(2024, 3, 5), QTime(20, 45, 10))});
        endereco("ende2", kVenda, "comercios", "Av. Brasil", "500", "Ap 31", "Jardins", "04000-000");

        linha("l1", "pburger", 0, "X-BURGER", 2, 15, 30, 1, "gar");
        linha("l2", "pbacon", 1, "BACON", 1, 3, 3, 2, "gar");
        linha("l3", "pbacon", 1, "OVO", 2, 1.5, 3, 3, "gar");
        // The pizza's heading line has type 4 and no value; the two halves after it carry the
        // money, 0.5 × 48 = 24 and 0.5 × 45 = 22.50.
        linha("l4", "ppizza", 4, "PIZZA GRANDE MEIO A MEIO", 1, 0, 0, 4, "gar");
        linha("l5", "ppizza", 0, "CALABRESA COM CEBOLA E AZEITONAS PRETAS", 0.5, 48, 24, 5, "gar");
        linha("l6", "ppizza", 0, "MARGUERITA", 0.5, 45, 22.5, 6, "gar");
        // The empty price id is stored as NULL, which makes this the line with no register entry.
        linha("l7", QString(), 0, "TAXA DE ROLHA", 1, 12, 12, 7, "fun");
        linha("l8", "prefri", 0, "REFRIGERANTE LATA 350ML", 3, 5.5, 16.5, 8, "fun");
        // Consumed ingredients and cancelled lines never show.
        linha("l9", "pburger", 3, "PAO", 2, 0, 0, 9, "gar");
        linha("l10", "prefri", 0, "CANCELADO", 1, 5, 5, 10, "fun", 0);

        // Amounts are positive and the operation gives the direction, so the change is 2.90 with
        // -1. The entries with status 1 give 100 - 2.90 + 10 = 107.10; the pending 10 brings that
        // to the sale's 117.10.
        pagamento("pg1", 1, "DINHEIRO", "", 100, 1, 1);
        pagamento("pg2", -1, "DINHEIRO", "", 2.90, 1, 2, "TROCO");
        pagamento("pg3", 1, "CARTÃO CRÉDITO", "VISA", 10, 1, 3);
        pagamento("pg4", 1, "PIX", "", 10, 0, 4);
    }

    void endereco(const QString& id, const QString& origem, const QString& tabela, const QString& rua,
                  const QString& numero, const QString& complemento, const QString& bairro, const QString& cep)
    {
        executar("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"logradouro\", \"numero\", "
                 "\"complemento\", \"bairro\", \"cep\", \"municipio\", \"uf\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'São Paulo', 'SP')",
                 {id, origem, tabela, rua, numero, complemento, bairro, cep});
    }
    void local(const QString& id, const QString& nome)
    {
        executar("INSERT INTO \"locais\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"entrega\", \"status\") "
                 "VALUES (?, 'E1', ?, 1, 1, 1)",
                 {id, nome});
    }
    void itemDeLocal(const QString& x, const QString& localId, int controlarEntrega = 1)
    {
        executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"localid\", \"controlarentrega\") "
                 "VALUES (?, 'E1', ?, 1, ?, ?)",
                 {"i" + x, x.toUpper(), localId, controlarEntrega});
        preco("p" + x, "i" + x);
    }
    // Minutes after 19:30 give the order the lines were added in.
    void linha(const QString& id, const QString& preco, int tipo, const QString& descricao, double qtd, double unitario,
               double total, int minuto, const QString& funcionario, int status = 1)
    {
        // The minute is added to 30 within the hour 19, so it must stay between 0 and 29; 30 would
        // make an invalid time. Lines start as requested and unprinted, with zero cost.
        executar("INSERT INTO \"comerciositens\" (\"id\", \"empresaid\", \"comercioid\", \"precoid\", \"tipo\", "
                 "\"descricao\", \"quantidade\", \"vendaunitario\", \"vendatotal\", \"compraunitario\", \"compratotal\", "
                 "\"status\", \"entrega\", \"impresso\", \"funcionarioid\", \"datainclusao\") "
                 "VALUES (?, 'E1', ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 'SOLICITADO', 0, ?, ?)",
                 {id, kVenda, preco.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(preco), tipo,
                  descricao, qtd, unitario, total, status, funcionario,
                  QDateTime(QDate(2024, 3, 5), QTime(19, 30 + minuto))});
    }
    void pagamento(const QString& id, int operacao, const QString& forma, const QString& detalhe, double valor,
                   int status, int minuto, const QString& categoria = QStringLiteral("VENDA"))
    {
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"comercioid\", \"operacao\", \"valor\", "
                 "\"status\", \"formadepagamento\", \"detalhepagamento\", \"categoria\", \"emissao\") "
                 "VALUES (?, 'E1', ?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, kVenda, operacao, valor, status, forma, detalhe, categoria,
                  QDateTime(QDate(2024, 3, 5), QTime(20, minuto))});
    }

    static QDateTime agoraFixo() { return QDateTime(QDate(2024, 3, 5), QTime(21, 5, 30)); }
    // The paid amount the sale window would pass: entries received less the change.
    static constexpr double kTotalLancado = 107.10;

    DadosCupom dados(bool agrupar = false, VarianteCupom v = VarianteCupom::Desktop)
    {
        DadosCupom d;
        QString erro;
        // A non-fatal check, because GoogleTest's fatal assertions cannot be used in a function
        // that returns a value; after a failure the caller still receives the structure.
        EXPECT_TRUE(carregarDadosCupom(banco(), kVenda, agrupar, v, &d, &erro)) << erro.toStdString();
        return d;
    }
    OpcoesCupom opcoes(int largura, const QString& tipo = kImpressaoCupom, VarianteCupom v = VarianteCupom::Desktop)
    {
        OpcoesCupom o;
        o.tipodeimpressao = tipo;
        o.qtdcolunas = largura;
        // Repeats the total stored in the sale's row, so change both together. Against the 107.10
        // paid it leaves 10.00, the pending payment.
        o.total = 117.10;
        o.totallancado = kTotalLancado;
        o.agora = agoraFixo();
        o.sistemaSite = "www.quorvel.com.br";
        o.variante = v;
        return o;
    }
};
