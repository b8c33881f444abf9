/*
 * Checks the text a grid cell shows for documents and phones, first through the static formatter
 * on plain strings, then through the delegate's style option on a real grid. The second path goes
 * from model row to index to option text, so nothing is painted and no window is shown.
 */
#include "core/records/modeloConsulta.h"
#include "core/windows/base/campos/delegadoMascara.h"
#include "core/windows/base/uGradeConsulta.h"

#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {
// Republishes initStyleOption, which Qt declares protected, so a test can read the final cell text
// directly.
struct DelegadoExposto : DelegadoMascara
{
    using DelegadoMascara::DelegadoMascara;
    using DelegadoMascara::initStyleOption;
};
}

// A document or a phone reads in its mask, as the record windows show it; what is not a whole
// number of the kind stays as stored.
TEST(DelegadoMascara, TextoComMascara)
{
    // Digits are counted without separators: "11 5555-0000" has ten and is masked, while
    // "55550000" has eight and comes back unchanged.
    const struct
    {
        Mascara mascara;
        const char* valor;
        const char* texto;
    } casos[] = {
        {Mascara::CPFouCNPJ, "11144477735", "111.444.777-35"},
        {Mascara::CPFouCNPJ, "11222333000181", "11.222.333/0001-81"},
        {Mascara::CPFouCNPJ, "111.444.777-35", "111.444.777-35"},
        {Mascara::CPFouCNPJ, "", ""},
        {Mascara::Telefone, "11978128657", "(11) 97812-8657"},
        {Mascara::Telefone, "1155550000", "(11) 5555-0000"},
        {Mascara::Telefone, "11 5555-0000", "(11) 5555-0000"},
        {Mascara::Telefone, "55550000", "55550000"},
        {Mascara::Telefone, "", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(DelegadoMascara::texto(c.mascara, c.valor), c.texto) << c.valor;
}

// The mask follows the field, wherever a saved layout moved its column.
TEST(DelegadoMascara, SegueOCampoNaGrade)
{
    TGradeConsulta grade("grade", nullptr);
    grade.definirColunas({{"nome", "Nome"}, {"docfin", "CPF/CNPJ"}, {"fone1", "Telefone"}});
    grade.modelo()->definirLinhas({"nome", "docfin", "fone1"}, {{"ANA", "11144477735", "11978128657"}});
    auto* d = new DelegadoExposto({{"docfin", Mascara::CPFouCNPJ}, {"fone1", Mascara::Telefone}}, &grade);
    grade.setItemDelegate(d);
    // Builds a fresh option and index per call, so the same lambda stays valid after the columns
    // are reordered.
    auto texto = [&](int coluna) {
        QStyleOptionViewItem o;
        d->initStyleOption(&o, grade.model()->index(0, coluna));
        return o.text;
    };
    EXPECT_EQ(texto(0), "ANA");
    EXPECT_EQ(texto(1), "111.444.777-35");
    EXPECT_EQ(texto(2), "(11) 97812-8657");
    // The rows are not set again; column 0 now resolves to fone1, so a mask tied to column numbers
    // would fail here.
    grade.modelo()->definirColunas({{"fone1", "Telefone"}, {"nome", "Nome"}, {"docfin", "CPF/CNPJ"}});
    EXPECT_EQ(texto(0), "(11) 97812-8657");
    EXPECT_EQ(texto(1), "ANA");
}
