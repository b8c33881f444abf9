#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/base/uGradeConsulta.h"

#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {
struct DelegadoExposto : DelegadoCoresLinha
{
    using DelegadoCoresLinha::DelegadoCoresLinha;
    using DelegadoCoresLinha::initStyleOption;
};

QStyleOptionViewItem opcaoDa(const DelegadoExposto& d, const QModelIndex& i, bool selecionada = false)
{
    QStyleOptionViewItem o;
    if (selecionada) o.state |= QStyle::State_Selected;
    d.initStyleOption(&o, i);
    return o;
}
}

// Each row shows its state's look, read from the model's row even while the in-memory filter
// shows fewer rows; a row the rule leaves alone keeps the grid's own.
TEST(DelegadoCoresLinha, CadaLinhaPeloSeuEstado)
{
    TGradeConsulta grade("grade", nullptr);
    grade.definirColunas({{"nome", "Nome"}, {"estado", "Estado"}});
    grade.usarFiltroEmMemoria();
    grade.modelo()->definirLinhas({"nome", "estado"}, {{"ANA", 1}, {"BETO", 2}, {"CAIO", 0}});
    DelegadoExposto d(
        &grade,
        [&](int linha) {
            switch (grade.modelo()->valor(linha, "estado").toInt()) {
            case 1: return AparenciaLinha{QColor(255, 243, 205)};
            case 2: return AparenciaLinha{QColor(176, 176, 176), true};
            default: return AparenciaLinha{};
            }
        },
        false);

    const QAbstractItemModel* visto = grade.model();
    QStyleOptionViewItem o = opcaoDa(d, visto->index(0, 0));
    EXPECT_EQ(o.backgroundBrush.color(), QColor(255, 243, 205));
    EXPECT_FALSE(o.font.strikeOut());
    o = opcaoDa(d, visto->index(1, 1));
    EXPECT_EQ(o.backgroundBrush.color(), QColor(176, 176, 176));
    EXPECT_TRUE(o.font.strikeOut());
    EXPECT_EQ(opcaoDa(d, visto->index(2, 0)).backgroundBrush.style(), Qt::NoBrush);

    // Filtered down to BETO: the one row shown is still BETO's state.
    grade.filtrarEmMemoria("BETO");
    ASSERT_EQ(visto->rowCount(), 1);
    o = opcaoDa(d, visto->index(0, 0));
    EXPECT_EQ(o.backgroundBrush.color(), QColor(176, 176, 176));
    EXPECT_TRUE(o.font.strikeOut());

    // Without the blue selection the selected row keeps its state's look.
    EXPECT_EQ(opcaoDa(d, visto->index(0, 0), true).backgroundBrush.color(), QColor(176, 176, 176));
}

// A colour given as a text; the selected row is blue with black text whatever its colour.
TEST(DelegadoCoresLinha, CorPorTextoESelecaoAzul)
{
    TGradeConsulta grade("grade", nullptr);
    grade.definirColunas({{"nome", "Nome"}});
    grade.modelo()->definirLinhas({"nome"}, {{"ANA"}, {"BETO"}});
    DelegadoExposto d(&grade, [](int linha) { return linha == 0 ? QStringLiteral("#D4EDC9") : QString(); });

    EXPECT_EQ(opcaoDa(d, grade.model()->index(0, 0)).backgroundBrush.color(), QColor(0xD4, 0xED, 0xC9));
    EXPECT_EQ(opcaoDa(d, grade.model()->index(1, 0)).backgroundBrush.style(), Qt::NoBrush);
    const QStyleOptionViewItem s = opcaoDa(d, grade.model()->index(0, 0), true);
    EXPECT_EQ(s.backgroundBrush.color(), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(s.palette.color(QPalette::Highlight), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(s.palette.color(QPalette::HighlightedText), QColor(Qt::black));
}
