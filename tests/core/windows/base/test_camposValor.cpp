#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/campos/camposValor.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/mensagensRoteirizadas.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
class CamposValor : public PastaTesteFixture
{
};
}

// What a money or quantity field reads from a typed text: every form the regional displays
// write, rounded to the field's places; anything else is no value at all, never a zero.
TEST_F(CamposValor, LeTextoDigitado)
{
    const struct
    {
        FormatoEdicao formato;
        const char* texto;
        std::optional<double> valor;
    } casos[] = {
        {FormatoEdicao::Moeda, "", 0.0},
        {FormatoEdicao::Moeda, "   ", 0.0},
        {FormatoEdicao::Moeda, "12,50", 12.5},
        {FormatoEdicao::Moeda, "12.5", 12.5},
        {FormatoEdicao::Moeda, "R$ 1.234,56", 1234.56},
        {FormatoEdicao::Moeda, "r$12,5", 12.5},
        {FormatoEdicao::Moeda, " 7 ", 7.0},
        {FormatoEdicao::Moeda, "-R$5", -5.0},
        {FormatoEdicao::Moeda, "0,125", 0.13},
        {FormatoEdicao::Moeda, "2,675", 2.68}, // on the digits typed, not the double just below 2.675
        {FormatoEdicao::Moeda, "0,004", 0.0},
        {FormatoEdicao::Moeda, "12r50", std::nullopt},
        {FormatoEdicao::Moeda, "1e5", std::nullopt},
        {FormatoEdicao::Moeda, "1.23,4", std::nullopt},
        {FormatoEdicao::Moeda, "abc", std::nullopt},
        {FormatoEdicao::Moeda, "-", std::nullopt},
        {FormatoEdicao::Moeda, "10%", std::nullopt},
        // junk never becomes money: past what a money column holds, a signed zero
        {FormatoEdicao::Moeda, "100000000000000000000", std::nullopt},
        {FormatoEdicao::Moeda, "10000000000000", std::nullopt},
        {FormatoEdicao::Moeda, "9999999999999,99", 9999999999999.99},
        {FormatoEdicao::Moeda, "-0", std::nullopt},
        {FormatoEdicao::Moeda, "-0,00", std::nullopt},
        {FormatoEdicao::Quantidade, "1000000000000", std::nullopt},
        {FormatoEdicao::Quantidade, "-0", std::nullopt},
        {FormatoEdicao::Quantidade, "1,5", 1.5},
        {FormatoEdicao::Quantidade, "0,0005", 0.001},
        {FormatoEdicao::Quantidade, "2,3456", 2.346},
        {FormatoEdicao::Quantidade, "1.234,5", 1234.5},
        {FormatoEdicao::Quantidade, "1,5kg", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        CampoNumero campo(c.formato);
        campo.setText(QString::fromUtf8(c.texto));
        const std::optional<double> lido = campo.valor();
        ASSERT_EQ(lido.has_value(), c.valor.has_value());
        if (lido) EXPECT_DOUBLE_EQ(*lido, *c.valor);
        EXPECT_EQ(campo.vazio(), QString::fromUtf8(c.texto).trimmed().isEmpty());
    }
}

// The text a field shows: the regional comma, the field's places, no thousands separator (so
// that the text reads back as typed), the symbol only where asked; no text for a value that
// has none.
TEST_F(CamposValor, MostraValorNoFormatoRegional)
{
    const double infinito = std::numeric_limits<double>::infinity();
    const struct
    {
        FormatoEdicao formato;
        bool comSimbolo;
        double valor;
        const char* texto;
    } casos[] = {
        {FormatoEdicao::Moeda, false, 1234.5, "1234,50"},
        {FormatoEdicao::Moeda, false, 0.1 + 0.2, "0,30"},
        {FormatoEdicao::Moeda, false, 0.125, "0,13"},
        {FormatoEdicao::Moeda, false, -3, "-3,00"},
        {FormatoEdicao::Moeda, false, 1e12, "1000000000000,00"},
        {FormatoEdicao::Moeda, true, 1234.5, "R$ 1234,50"},
        {FormatoEdicao::Moeda, true, 0, "R$ 0,00"},
        {FormatoEdicao::Moeda, false, infinito, ""},
        {FormatoEdicao::Moeda, true, std::nan(""), ""},
        {FormatoEdicao::Quantidade, false, 1.5, "1,500"},
        {FormatoEdicao::Quantidade, false, 2.3456, "2,346"},
        {FormatoEdicao::Quantidade, true, 1.5, "1,500"}, // a quantity has no symbol
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        CampoNumero campo(c.formato);
        campo.definirComSimbolo(c.comSimbolo);
        campo.definirValor(c.valor);
        EXPECT_EQ(campo.text(), QString::fromUtf8(c.texto));
        if (std::isfinite(c.valor)) {
            ASSERT_TRUE(campo.valor());
            EXPECT_DOUBLE_EQ(*campo.valor(), c.formato == FormatoEdicao::Moeda ? arredondarDinheiro(c.valor)
                                                                             : arredondarQuantidade(c.valor));
        }
    }
}

// lerValor tells the user what is wrong and puts the cursor there; a good text reads silently.
TEST_F(CamposValor, TextoInvalidoAvisaEFocaOCampo)
{
    QDialog janela;
    auto* outro = new CampoMoeda(&janela);
    auto* valor = new CampoMoeda(&janela);
    auto* l = new QVBoxLayout(&janela);
    l->addWidget(outro);
    l->addWidget(valor);
    ativarJanela(&janela);
    outro->setFocus();

    valor->definirRotulo("Valor Recebido");
    valor->setText("12,5x");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O valor de \"Valor Recebido\" não é um número válido.");
    EXPECT_FALSE(valor->lerValor());
    msgs->verificarConsumidas();
    EXPECT_EQ(QApplication::focusWidget(), valor);

    CampoQuantidade semRotulo(&janela);
    semRotulo.setText("x");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O valor digitado não é um número válido.");
    EXPECT_FALSE(semRotulo.lerValor());
    msgs->verificarConsumidas();

    valor->setText("12,5");
    ASSERT_TRUE(valor->lerValor());
    EXPECT_DOUBLE_EQ(*valor->lerValor(), 12.5);
}

// A date field shows the regional form; one that may be empty holds no date as a null one.
TEST_F(CamposValor, CampoDataVazioENoFormatoRegional)
{
    CampoData obrigatoria(QDate(2024, 3, 5));
    EXPECT_EQ(obrigatoria.text(), "05/03/2024");
    EXPECT_EQ(obrigatoria.data(), QDate(2024, 3, 5));
    obrigatoria.definirData(QDate());
    EXPECT_EQ(obrigatoria.data(), QDate(2024, 3, 5)); // a date it must hold is kept

    CampoData opcional(QDate(), nullptr, true);
    EXPECT_TRUE(opcional.data().isNull());
    EXPECT_EQ(opcional.text().trimmed(), "");
    opcional.definirData(QDate(2025, 12, 31));
    EXPECT_EQ(opcional.data(), QDate(2025, 12, 31));
    EXPECT_EQ(opcional.text(), "31/12/2025");
    opcional.definirData(QDate());
    EXPECT_TRUE(opcional.data().isNull());
}

// A date typed into an empty date field stays when the box is left, with or without its
// slashes, and the calendar of an empty field opens at this month, not at the empty date's.
TEST_F(CamposValor, DataDigitadaNoCampoVazioFica)
{
    for (const char* digitado : {"15/03/1985", "15031985"}) {
        QDialog janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* campo = new CampoData(QDate(), &janela, true);
        auto* depois = new QLineEdit(&janela);
        layout->addWidget(campo);
        layout->addWidget(depois);
        ativarJanela(&janela);
        campo->setFocus();
        ASSERT_TRUE(campo->hasFocus());
        QTest::keyClicks(campo, QString::fromLatin1(digitado));
        depois->setFocus();
        EXPECT_EQ(campo->data(), QDate(1985, 3, 15)) << digitado << " " << campo->text().toStdString();
    }
    QDialog janela;
    auto* campo = new CampoData(QDate(), &janela, true);
    ativarJanela(&janela);
    campo->calendarWidget()->window()->show(); // the popup the field opens
    EXPECT_EQ(campo->calendarWidget()->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(campo->calendarWidget()->monthShown(), QDate::currentDate().month());
    EXPECT_TRUE(campo->data().isNull()); // looking at the calendar picks no date
}

// A date-time box keeps what was typed, with or without its separators, into an empty box and
// into a filled one entered by a click or by Tab; Tab then leaves it for the next field, and the
// calendar of an empty box opens at this month. A date box typed into when filled does the same.
TEST_F(CamposValor, DataHoraDigitadaFica)
{
    const QDateTime antes(QDate(2025, 1, 5), QTime(9, 30, 15));
    enum class Entrada { Vazia, Clique, Tab };
    const struct
    {
        Entrada entrada;
        const char* digitado;
    } casos[] = {{Entrada::Vazia, "24/12/2026 14:00"}, {Entrada::Vazia, "241220261400"},
                 {Entrada::Clique, "241220261400"},    {Entrada::Clique, "24/12/2026 14:00"},
                 {Entrada::Tab, "241220261400"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " " + std::to_string(static_cast<int>(c.entrada)));
        QDialog janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* antesDela = new QLineEdit(&janela);
        auto* campo = new CampoDataHora(&janela);
        auto* depois = new QLineEdit(&janela);
        for (QWidget* w : {static_cast<QWidget*>(antesDela), static_cast<QWidget*>(campo), static_cast<QWidget*>(depois)})
            layout->addWidget(w);
        ativarJanela(&janela);
        EXPECT_EQ(campo->text().trimmed(), "");
        if (c.entrada != Entrada::Vazia) campo->setDateTime(antes);
        if (c.entrada == Entrada::Tab) {
            antesDela->setFocus();
            QTest::keyClick(antesDela, Qt::Key_Tab);
        } else {
            QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() / 3, campo->height() / 2));
        }
        ASSERT_TRUE(campo->hasFocus());
        QTest::keyClicks(campo, QString::fromLatin1(c.digitado));
        EXPECT_EQ(campo->dateTime(), QDateTime(QDate(2026, 12, 24), QTime(14, 0))) << campo->text().toStdString();
        QTest::keyClick(campo, Qt::Key_Tab);
        EXPECT_TRUE(depois->hasFocus());
        EXPECT_EQ(campo->dateTime(), QDateTime(QDate(2026, 12, 24), QTime(14, 0)));
    }
    QDialog janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* campo = new CampoDataHora(&janela);
    auto* data = new CampoData(QDate(2025, 1, 5), &janela, true);
    auto* depois = new QLineEdit(&janela);
    for (QWidget* w : {static_cast<QWidget*>(campo), static_cast<QWidget*>(data), static_cast<QWidget*>(depois)})
        layout->addWidget(w);
    ativarJanela(&janela);
    campo->calendarWidget()->window()->show();
    EXPECT_EQ(campo->calendarWidget()->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(campo->calendarWidget()->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(campo->date(), kDataVazia);
    campo->calendarWidget()->window()->hide();
    QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() / 3, data->height() / 2));
    QTest::keyClicks(data, "15031985");
    EXPECT_EQ(data->data(), QDate(1985, 3, 15)) << data->text().toStdString();
    QTest::keyClick(data, Qt::Key_Tab);
    EXPECT_TRUE(depois->hasFocus());
}

namespace {
// A real click on a box lands on its text: at the character of the section named, as
// QLineEdit places its cursor.
void clicarNoCaractere(QDateTimeEdit* caixa, int posicao)
{
    auto* texto = caixa->findChild<QLineEdit*>();
    ASSERT_NE(texto, nullptr);
    int x = 0;
    while (x < texto->width() && texto->cursorPositionAt(QPoint(x, texto->height() / 2)) < posicao) ++x;
    QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(x + 2, texto->height() / 2));
}
}

// Eight digits typed (or the date with its slashes) are the date, and twelve in a date-time box
// the date and the time, wherever the user put the cursor before (a click on a section, Home,
// one click after another); a date that does not exist or that the box does not take is told
// and the value kept, never replaced silently by another.
TEST_F(CamposValor, DataDigitadaEhADataOndeEstiverOCursor)
{
    enum Posicao { Dia = 1, Mes = 4, Ano = 8, Hora = 12 };
    const QDate natal(2026, 12, 25);
    const struct
    {
        const char* caso;
        bool comHora;
        QList<int> passos; // a position clicked, or -1 for Home
        const char* digitado;
        QDateTime esperado; // invalid: the value before, with a warning
    } casos[] = {
        {"clique, Home, clique no dia", false, {Dia, -1, Dia}, "05012027", QDateTime(QDate(2027, 1, 5), QTime(0, 0))},
        {"clique no ano, Home, clique no dia", false, {Ano, -1, Dia}, "03022027", QDateTime(QDate(2027, 2, 3), QTime(0, 0))},
        {"clique no mês", false, {Mes}, "28122026", QDateTime(QDate(2026, 12, 28), QTime(0, 0))},
        {"clique no mês, com as barras", false, {Mes}, "28/12/2026", QDateTime(QDate(2026, 12, 28), QTime(0, 0))},
        {"data que não existe", false, {Mes}, "31022027", QDateTime()},
        {"data e hora: Home e os dígitos", true, {Dia, -1}, "241220261400", QDateTime(QDate(2026, 12, 24), QTime(14, 0))},
        {"data e hora: clique na hora", true, {Hora}, "24/12/2026 14:00", QDateTime(QDate(2026, 12, 24), QTime(14, 0))},
        {"data e hora: só a data", true, {Mes}, "24122026", QDateTime(QDate(2026, 12, 24), QTime(9, 30, 15))},
        {"data e hora: hora que não existe", true, {Dia, -1}, "241220262561", QDateTime()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDialog janela;
        auto* layout = new QVBoxLayout(&janela);
        QDateTimeEdit* caixa = nullptr;
        const QDateTime antes(natal, QTime(9, 30, 15));
        if (c.comHora) {
            auto* d = new CampoDataHora(&janela);
            d->setDateTime(antes);
            caixa = d;
        } else {
            caixa = new CampoData(natal, &janela);
        }
        const QDateTime valorAntes = caixa->dateTime();
        layout->addWidget(caixa);
        ativarJanela(&janela);
        for (const int p : c.passos) {
            if (p < 0) QTest::keyClick(caixa, Qt::Key_Home);
            else clicarNoCaractere(caixa, p);
        }
        ASSERT_TRUE(caixa->hasFocus());
        if (!c.esperado.isValid()) msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "o valor anterior foi mantido");
        QTest::keyClicks(caixa, QString::fromLatin1(c.digitado));
        msgs->verificarConsumidas();
        EXPECT_EQ(caixa->dateTime(), c.esperado.isValid() ? c.esperado : valorAntes) << caixa->text().toStdString();
    }
}
