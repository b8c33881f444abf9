#pragma once
#include "core/text/formato/formatoEdicao.h"

#include <QDate>
#include <QDateEdit>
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

// A date edit in the regional format (dd/MM/yyyy) with a calendar. With vazioPermitido it
// also holds no date: shown blank, read as a null QDate, as a record window's date field.
class CampoData : public QDateEdit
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
    // An empty field shows no sections to type into: the first digit typed starts from today's
    // date with the day selected, so a typed date ("15/03/1985", "15031985") fills it; a slash
    // right after a section filled itself is skipped.
    void keyPressEvent(QKeyEvent* e) override;
    // The calendar of an empty field opens at this month, not at the empty date's (1900).
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    bool vazio() const { return m_vazioPermitido && date() <= kDataVazia; }
    bool m_vazioPermitido;
    // The last digit completed its section and moved to the next: a slash typed then is the
    // one the field already passed, not a move past the next section.
    bool m_avancouNoDigito = false;
};
