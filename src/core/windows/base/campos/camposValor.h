#pragma once
#include "core/text/formato/formatoEdicao.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QString>

#include <optional>

// Typed fields for dialogs that keep no record buffer: the same regional texts and rounding a
// record window's Moeda, Quantidade and Data fields have, for a value the dialog holds itself.

// The warning for a typed text that is not a number; rotulo is the field's caption (may be empty).
QString mensagemNumeroInvalido(const QString& rotulo);

// A money or quantity edit. Shows values in the regional format without the thousands
// separator ("1234,50", "1,500"), or with the currency symbol ("R$ 1234,50"); reads every text
// moedaDigitada takes, rounded to 2 places for money and 3 for quantities, below the bound of
// its kind (kMaiorDinheiroDigitado, kMaiorQuantidadeDigitada). An empty text is 0.
class CampoNumero : public QLineEdit
{
    Q_OBJECT
public:
    // formato is FormatoEdicao::Moeda or FormatoEdicao::Quantidade.
    CampoNumero(FormatoEdicao formato, QWidget* pai = nullptr);

    FormatoEdicao formato() const { return m_formato; }
    // The caption named in the warning of lerValor.
    void definirRotulo(const QString& rotulo) { m_rotulo = rotulo; }
    // Money shown as "R$ 1234,50" (read either way).
    void definirComSimbolo(bool comSimbolo) { m_comSimbolo = comSimbolo; }

    // Nothing typed (blanks only).
    bool vazio() const;
    // The value typed, rounded; 0 for an empty text; nothing for a text that is not an amount.
    std::optional<double> valor() const;
    // The value typed, rounded; nothing for an empty text as for one that is not an amount (a
    // box where typing nothing gives nothing).
    std::optional<double> valorInformado() const;
    // valor(), telling the user (mensagemNumeroInvalido) and focusing the field when the text
    // is not an amount.
    std::optional<double> lerValor();
    // Shows the value, rounded; a value with no text (not finite) empties the field.
    void definirValor(double valor);
    // The text the field shows for a value.
    QString textoDe(double valor) const;

private:
    FormatoEdicao m_formato;
    QString m_rotulo;
    bool m_comSimbolo = false;
};

class CampoMoeda : public CampoNumero
{
    Q_OBJECT
public:
    explicit CampoMoeda(QWidget* pai = nullptr)
        : CampoNumero(FormatoEdicao::Moeda, pai)
    {
    }
};

class CampoQuantidade : public CampoNumero
{
    Q_OBJECT
public:
    explicit CampoQuantidade(QWidget* pai = nullptr)
        : CampoNumero(FormatoEdicao::Quantidade, pai)
    {
    }
};

// The lowest date of a date field that may be empty: shown blank, stored as NULL.
inline const QDate kDataVazia{1900, 1, 1};

// What a date or date-time box does with the keys typed into it, shared by every one: the box
// keeps what was typed, "15/03/1985" as "15031985", "24/12/2026 14:00" as "241220261400".
// Eight digits typed in a row (separators between them allowed) are the date, twelve in a
// date-time box the date and the time, whatever section the cursor stood in and wherever the
// box's own editing of the sections had got to meanwhile; a date that does not exist or that the
// box does not take is told and the value before them kept. Fewer digits edit the section they
// are typed in, as the box does. A digit typed into an empty box starts from today at midnight
// with the day selected; the first one typed into a filled box just entered (by a click or by
// Tab), unless the user chose a later section, starts the value over from the day, its seconds
// at zero; a separator right after a section filled itself is skipped. Tab leaves the box
// instead of walking its sections, and the calendar of an empty box opens at this month, not at
// the empty date's (1900).
class DigitacaoData
{
public:
    // Handles e for the box; false when the box's own key handling is to run.
    bool antesDaTecla(QDateTimeEdit* caixa, QLineEdit* texto, QKeyEvent* e, bool vazio);
    void depoisDaTecla(QDateTimeEdit* caixa, QKeyEvent* e);
    // The box was entered or clicked: the next digit may start the value over, and starts a new
    // run of digits.
    void entrou()
    {
        m_recomecar = true;
        m_digitos.clear();
    }
    // The calendar about to show for a box that holds no date.
    static void calendarioVazio(QDateTimeEdit* caixa);

private:
    // The run of digits is whole: the value it gives, or the one before it, told.
    void tomarDigitos(QDateTimeEdit* caixa, bool comHora);

    bool m_avancouNoDigito = false;
    bool m_recomecar = true;
    QDateTimeEdit::Section m_secaoAntes = QDateTimeEdit::NoSection;
    QString m_digitos;           // typed in a row, separators left out
    QDateTime m_antesDosDigitos; // the value before the first of them
};

// The handlers of DigitacaoData on a date box (QDateEdit) or a date-time box (QDateTimeEdit).
template <class Caixa>
class CaixaDataDigitada : public Caixa
{
public:
    using Caixa::Caixa;

protected:
    // The box holds no date (shown blank).
    virtual bool vazio() const = 0;
    void keyPressEvent(QKeyEvent* e) override
    {
        if (m_digitacao.antesDaTecla(this, this->lineEdit(), e, vazio())) return;
        Caixa::keyPressEvent(e);
        m_digitacao.depoisDaTecla(this, e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        m_digitacao.entrou();
        Caixa::focusInEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_digitacao.entrou();
        Caixa::mousePressEvent(e);
    }
    // Tab goes to the next field, as from any other box: the sections are reached by the arrows.
    bool focusNextPrevChild(bool proximo) override { return QWidget::focusNextPrevChild(proximo); }
    bool eventFilter(QObject* objeto, QEvent* e) override
    {
        if (objeto == this->calendarWidget() && e->type() == QEvent::Show && vazio()) DigitacaoData::calendarioVazio(this);
        // A click lands on the box's text, which takes it before the box.
        if (objeto == this->lineEdit() && e->type() == QEvent::MouseButtonPress) m_digitacao.entrou();
        return Caixa::eventFilter(objeto, e);
    }
    // The box's text reports its clicks (eventFilter); called by the concrete box once built.
    void vigiarCliques() { this->lineEdit()->installEventFilter(this); }

private:
    DigitacaoData m_digitacao;
};

// A date edit in the regional format (dd/MM/yyyy) with a calendar. With vazioPermitido it
// also holds no date: shown blank, read as a null QDate, as a record window's date field.
class CampoData : public CaixaDataDigitada<QDateEdit>
{
    Q_OBJECT
public:
    explicit CampoData(const QDate& inicial = QDate::currentDate(), QWidget* pai = nullptr, bool vazioPermitido = false);

    // The date shown; a null QDate while the field holds none.
    QDate data() const;
    // Shows the date; a null (or invalid) date empties the field when it may be empty and is
    // ignored otherwise.
    void definirData(const QDate& data);

protected:
    bool vazio() const override { return m_vazioPermitido && date() <= kDataVazia; }

private:
    bool m_vazioPermitido;
};

// A date-and-time edit in the regional format (dd/MM/yyyy HH:mm:ss) with a calendar, that may
// hold no moment (shown blank, at the lowest date): a record window's date-time field.
class CampoDataHora : public CaixaDataDigitada<QDateTimeEdit>
{
    Q_OBJECT
public:
    explicit CampoDataHora(QWidget* pai = nullptr);

protected:
    bool vazio() const override { return date() <= kDataVazia; }
};
