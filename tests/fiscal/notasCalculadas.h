#pragma once
// NF-e sales whose figures are worked out by hand where they are checked (the document's
// values and its emission against the emitter stand-in): ST charged to the buyer, the
// destination's poverty fund on DIFAL, the IBS/CBS base net of the line's taxes, PIS and COFINS
// net of the discount. The issuer is in SP.
#include "fiscal/cenarioFiscal.h"

// A recipient with one address; indiedest 1 (with its IE) or 9.
inline void clienteTeste(CenarioFiscal& c, const QString& id, int indiedest, const QString& municipio, const QString& uf)
{
    c.inserir("pessoas", {{"id", id}, {"nome", "CLIENTE " + id.toUpper()}, {"docfin", indiedest == 1 ? "12345678000195" : "12345678909"},
                          {"indiedest", indiedest}, {"docid", indiedest == 1 ? "110042490114" : ""}, {"fone1", "11999990000"},
                          {"status", 1}});
    c.inserir("enderecos", {{"id", "end-" + id}, {"origemid", id}, {"logradouro", "RUA A"}, {"numero", "10"},
                            {"bairro", "CENTRO"}, {"municipio", municipio}, {"uf", uf}, {"cep", "01001000"}, {"status", 1}});
}

// Regime normal, to a contributor in SP: 4 x 50,00 of a CST 10 item, MVA 40 %, ICMS and ST at 18 %.
inline void vendaNFeComST(CenarioFiscal& c, double pago, const QString& venda = "vst")
{
    gravarEmitenteTeste("3");
    const QString op = "op" + venda, preco = ("p" + venda).leftJustified(32, '0'), pessoa = "m" + venda;
    c.operacao(op, {{"nome", "VENDA COM ST"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 1}, {"tributada", 1}, {"icmsaliquota", 18},
                    {"icmsstaliquota", 18}, {"icmsmodbc", "3"}, {"icmsmodbcst", "4"}});
    c.regra(op, 1, "", "10", "5405");
    c.preco(preco, "", "UN", {{"ncm", "22021000"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "10"}, {"icmspmvast", 40}});
    clienteTeste(c, pessoa, 1, "SAO PAULO", "SP");
    c.venda(venda, op, {{"pessoaid", pessoa}, {"subtotal", 200}, {"total", 200}});
    c.linha(venda, preco, "REFRIGERANTE", 4, 50, 200);
    c.lancamento(venda, 1, "DINHEIRO", pago);
}

// Simples Nacional, to a contributor in SP: CSOSN 201 and 202 of 200,00 each and 101 of 100,00,
// MVA 16 %, ICMS and ST at 18 %, credit 2,5 %.
inline void vendaSimplesComST(CenarioFiscal& c, double pago)
{
    gravarEmitenteTeste("1");
    c.operacao("opsn", {{"nome", "VENDA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 1}, {"tributada", 1}, {"icmsaliquota", 18},
                        {"icmsstaliquota", 18}, {"icmspcredsn", 2.5}, {"icmsmodbc", "3"}, {"icmsmodbcst", "4"}});
    clienteTeste(c, "loja", 1, "SAO PAULO", "SP");
    c.venda("vsn", "opsn", {{"pessoaid", "loja"}, {"subtotal", 500}, {"total", 500}});
    const struct
    {
        const char* csosn;
        double valor;
    } linhas[] = {{"201", 200}, {"202", 200}, {"101", 100}};
    for (const auto& l : linhas) {
        const QString preco = QStringLiteral("sn%1").arg(l.csosn).leftJustified(32, '0');
        c.regra("opsn", 1, l.csosn, "", "5405");
        c.preco(preco, "", "UN", {{"ncm", "22021000"}, {"icmsorigem", "0"}, {"icmscsosn", l.csosn}, {"icmscst", "00"},
                                  {"icmspmvast", 16}});
        c.linha("vsn", preco, QStringLiteral("CSOSN %1").arg(l.csosn), 1, l.valor, l.valor);
    }
    c.lancamento("vsn", 1, "DINHEIRO", pago);
}

// Regime normal, one CST 00 line at 7 % between states to a final consumer, with the
// destination's rule (internal rate and poverty fund); PIS and COFINS on the operation.
inline void vendaConsumidorOutroEstado(CenarioFiscal& c, const QString& venda, const QString& municipio, const QString& uf,
                                       double interna, double fcp, double valor, double pis, double cofins)
{
    gravarEmitenteTeste("3");
    const QString op = "op" + venda, preco = ("p" + venda).leftJustified(32, '0'), pessoa = "consumidor-" + venda;
    c.operacao(op, {{"nome", "VENDA FORA DO ESTADO"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 2}, {"tributada", 1},
                    {"icmsaliquota", 18}, {"icmsaliquotaexterno", 7}, {"pisaliquota", pis}, {"cofinsaliquota", cofins},
                    {"icmsmodbc", "3"}});
    c.regra(op, 0, "", "00", "6102");
    c.inserir("fiscalicms", {{"id", "uf-" + uf}, {"tipo", 0}, {"uf", uf}, {"aliquotainterna", interna}, {"fcp", fcp}, {"status", 1}});
    c.preco(preco, "", "UN",
            {{"ncm", "48201000"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"}, {"piscst", "01"},
             {"cofinscst", "01"}});
    clienteTeste(c, pessoa, 9, municipio, uf);
    c.venda(venda, op, {{"pessoaid", pessoa}, {"subtotal", valor}, {"total", valor}});
    c.linha(venda, preco, "CADERNO", 1, valor, valor);
    c.lancamento(venda, 1, "DINHEIRO", valor);
}

// Regime normal inside SP at 12 %, PIS 1,65 % and COFINS 7,6 %: lines of 99,99, 50,00 and 16,68
// (166,67), a discount of 10,00 and freight of 7,50 on the sale (164,17).
inline void vendaDescontoEFrete(CenarioFiscal& c, double aliquotaICMS = 12)
{
    gravarEmitenteTeste("3");
    c.operacao("oppc", {{"nome", "VENDA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 1}, {"tributada", 1}, {"icmsaliquota", aliquotaICMS},
                        {"pisaliquota", 1.65}, {"cofinsaliquota", 7.6}, {"icmsmodbc", "3"}});
    c.regra("oppc", 1, "", "00", "5102");
    c.preco("pc000000000000000000000000000001", "", "UN",
            {{"ncm", "48201000"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"}, {"piscst", "01"},
             {"cofinscst", "01"}});
    clienteTeste(c, "papelaria", 1, "SAO PAULO", "SP");
    c.venda("vpc", "oppc", {{"pessoaid", "papelaria"}, {"subtotal", 166.67}, {"desconto", 10}, {"frete", 7.5}, {"total", 164.17}});
    c.linha("vpc", "pc000000000000000000000000000001", "CADERNO", 1, 99.99, 99.99);
    c.linha("vpc", "pc000000000000000000000000000001", "LAPIS", 2, 25, 50);
    c.linha("vpc", "pc000000000000000000000000000001", "BORRACHA", 4, 4.17, 16.68);
    c.lancamento("vpc", 1, "DINHEIRO", 164.17);
}
