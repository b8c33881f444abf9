/*
 * Number and date boxes that hold a value without a record, with the typing rules the date boxes
 * share. CampoNumero keeps no number of its own: each read parses the text through valorDoTexto,
 * and definirValor writes a rounded text back. In the date boxes a key goes to
 * DigitacaoData::antesDaTecla, then, unless handled there, to Qt's own editing and to
 * depoisDaTecla; each step leaves flags that the next key reads, so the order matters. In boxes
 * that may be empty, the date kDataVazia stands for no date.
 */
#include "core/windows/base/campos/camposValor.h"

#include "core/mensagens.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QCalendarWidget>
#include <QKeyEvent>

#include <cmath>

QString mensagemNumeroInvalido(const QString& rotulo)
{
    return rotulo.isEmpty() ? QStringLiteral("O valor digitado não é um número válido.")
                            : QStringLiteral("O valor de \"%1\" não é um número válido.").arg(rotulo);
}

// Any format other than Quantidade becomes Moeda, so the two-way choices in valor and textoDe
// cover every case.
CampoNumero::CampoNumero(FormatoEdicao formato, QWidget* pai)
    : QLineEdit(pai)
    , m_formato(formato == FormatoEdicao::Quantidade ? FormatoEdicao::Quantidade : FormatoEdicao::Moeda)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool CampoNumero::vazio() const { return text().trimmed().isEmpty(); }

std::optional<double> CampoNumero::valor() const
{
    const std::optional<QVariant> v = valorDoTexto(m_formato, Mascara::Nenhuma, text());
    if (!v) return std::nullopt;
    // No column of its own bounds this box: it holds what a column of its kind holds.
    const double limite = m_formato == FormatoEdicao::Moeda ? kMaiorDinheiroDigitado : kMaiorQuantidadeDigitada;
    // The bound itself is refused, and fabs applies it to negative values as well.
    if (std::fabs(v->toDouble()) >= limite) return std::nullopt;
    return v->toDouble();
}

std::optional<double> CampoNumero::valorInformado() const
{
    // Tested first because valor() takes an empty text as 0, which here would pass for a typed
    // zero.
    if (vazio()) return std::nullopt;
    return valor();
}

std::optional<double> CampoNumero::lerValor()
{
    const std::optional<double> v = valor();
    if (!v) {
        mensagens().avisar(mensagemNumeroInvalido(m_rotulo));
        setFocus();
        // With the refused text selected, the next key replaces it.
        selectAll();
    }
    return v;
}

QString CampoNumero::textoDe(double v) const
{
    // NaN and the infinities leave before the rounding and give an empty text.
    if (!std::isfinite(v)) return {};
    if (m_comSimbolo && m_formato == FormatoEdicao::Moeda) return floatParaMoeda(arredondarDinheiro(v));
    return textoDoValor(m_formato, Mascara::Nenhuma,
                        m_formato == FormatoEdicao::Moeda ? arredondarDinheiro(v) : arredondarQuantidade(v));
}

void CampoNumero::definirValor(double v) { setText(textoDe(v)); }

// Returns true in two cases: a separator that is skipped and the digit that completes a run. Any
// other digit is both added to m_digitos and passed on to the box, whose section editing may reach
// some other value meanwhile; tomarDigitos then sets the value from the whole run.
bool DigitacaoData::antesDaTecla(QDateTimeEdit* caixa, QLineEdit* texto, QKeyEvent* e, bool vazio)
{
    const QString t = e->text();
    const bool digito = !t.isEmpty() && t.at(0).isDigit();
    const bool separador = t == QLatin1String("/") || t == QLatin1String(":") || t == QLatin1String(" ");
    // The chance to start over lasts for one key: an arrow pressed first after entering uses it
    // up, and the digits after it edit the section.
    const bool recomecar = m_recomecar;
    m_recomecar = false;
    // Any other key (an arrow, Home, a deletion) ends the run: what follows is a new one.
    if (!digito && !separador) m_digitos.clear();
    // Typing 15 can fill the day and move the cursor to the month, so the "/" that follows has
    // nothing left to do. The run of digits survives a separator.
    if (m_avancouNoDigito && separador) {
        m_avancouNoDigito = false;
        e->accept();
        return true;
    }
    // Taken before the resets below change the box, so that a refused date brings back the value
    // the user saw, the empty one included.
    if (digito && m_digitos.isEmpty()) m_antesDosDigitos = caixa->dateTime();
    if (digito && vazio) {
        // The digit itself is not placed here: it goes on to the box, which types it into the
        // selected day.
        caixa->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        caixa->setSelectedSection(caixa->sectionAt(0));
    } else if (digito && recomecar &&
               (!texto->hasSelectedText() || texto->selectedText() == texto->text() || caixa->currentSectionIndex() == 0)) {
        const QDateTime atual = caixa->dateTime();
        // Date, hour and minute stay until typed over: 14:30:45 becomes 14:30:00.
        caixa->setDateTime(QDateTime(atual.date(), QTime(atual.time().hour(), atual.time().minute())));
        caixa->setSelectedSection(caixa->sectionAt(0));
    }
    if (digito) {
        m_digitos += t.at(0);
        const bool comHora = caixa->displayedSections() & QDateTimeEdit::HourSection;
        // A date-time box takes the run twice: at eight digits for the date, then at twelve for
        // both parts. Digits nine to eleven go to the box as ordinary typing.
        if (m_digitos.size() == 8 || (comHora && m_digitos.size() == 12)) {
            tomarDigitos(caixa, comHora);
            e->accept();
            return true;
        }
    }
    // Reached only by keys the box will handle; depoisDaTecla compares with it.
    m_secaoAntes = caixa->currentSection();
    return false;
}

// Sets the box from the run: "24122026" gives 24/12/2026, and the "1400" at positions 8 to 11 of
// "241220261400" gives 14:00.
void DigitacaoData::tomarDigitos(QDateTimeEdit* caixa, bool comHora)
{
    const bool comTempo = comHora && m_digitos.size() == 12;
    const QDate data = QDate::fromString(m_digitos.left(8), QStringLiteral("ddMMyyyy"));
    // Eight digits in a date-time box keep the time it had; twelve give it.
    const QTime hora = !comHora ? QTime(0, 0) : comTempo ? QTime::fromString(m_digitos.mid(8, 4), QStringLiteral("HHmm"))
                                                         : m_antesDosDigitos.time();
    const QDateTime valor(data, hora);
    const QString digitado = comTempo ? m_digitos.left(2) + '/' + m_digitos.mid(2, 2) + '/' + m_digitos.mid(4, 4) + ' ' +
                                            m_digitos.mid(8, 2) + ':' + m_digitos.mid(10, 2)
                                      : m_digitos.left(2) + '/' + m_digitos.mid(2, 2) + '/' + m_digitos.mid(4, 4);
    // After eight digits in a date-time box the run is kept, so that four more can complete it.
    if (comTempo || !comHora) m_digitos.clear();
    // The key ends in antesDaTecla and depoisDaTecla does not run, so the flag is set here; a
    // space typed after the whole date is then skipped.
    m_avancouNoDigito = true;
    if (!data.isValid() || !hora.isValid() || valor < caixa->minimumDateTime() || valor > caixa->maximumDateTime()) {
        // The box would take another value in its place (the nearest it allows) without a word.
        caixa->setDateTime(m_antesDosDigitos);
        // The next digit starts a new run, with a new copy of the value before it.
        m_digitos.clear();
        m_avancouNoDigito = false;
        mensagens().avisar(data.isValid() && hora.isValid()
                               ? QStringLiteral("A data %1 está fora do período aceito neste campo: o valor anterior foi mantido.")
                                     .arg(digitado)
                               : QStringLiteral("A data %1 não existe: o valor anterior foi mantido.").arg(digitado));
        return;
    }
    caixa->setDateTime(valor);
    // After the date alone the hour is selected, ready for the time; otherwise the cursor rests in
    // the last section.
    caixa->setSelectedSection(comHora && !comTempo ? QDateTimeEdit::HourSection
                                                   : caixa->sectionAt(caixa->sectionCount() - 1));
}

void DigitacaoData::depoisDaTecla(QDateTimeEdit* caixa, QKeyEvent* e)
{
    const bool digito = !e->text().isEmpty() && e->text().at(0).isDigit();
    // The box moves on by itself when a digit fills a section, which shows as a different current
    // section.
    m_avancouNoDigito = digito && caixa->currentSection() != m_secaoAntes;
}

void DigitacaoData::calendarioVazio(QDateTimeEdit* caixa)
{
    const QDate hoje = QDate::currentDate();
    // Only the page shown changes; the box keeps its empty value.
    caixa->calendarWidget()->setCurrentPage(hoje.year(), hoje.month());
}

CampoData::CampoData(const QDate& inicial, QWidget* pai, bool vazioPermitido)
    : CaixaDataDigitada<QDateEdit>(pai)
    , m_vazioPermitido(vazioPermitido)
{
    setLocale(localeBR());
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    vigiarCliques();
    if (m_vazioPermitido) {
        setMinimumDate(kDataVazia);
        // Qt shows this text while the value is at the minimum. It is a blank because Qt ignores
        // an empty special text.
        setSpecialValueText(QStringLiteral(" "));
        calendarWidget()->installEventFilter(this);
    }
    definirData(inicial);
}

CampoDataHora::CampoDataHora(QWidget* pai)
    : CaixaDataDigitada<QDateTimeEdit>(pai)
{
    // The calendar speaks the shop's language (month and day names), whatever the machine's.
    setLocale(localeBR());
    setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    setCalendarPopup(true);
    setMinimumDate(kDataVazia);
    setSpecialValueText(QStringLiteral(" "));
    // Starts empty, so it has to follow setMinimumDate.
    setDateTime(minimumDateTime());
    calendarWidget()->installEventFilter(this);
    vigiarCliques();
}

QDate CampoData::data() const
{
    const QDate d = date();
    return m_vazioPermitido && d <= kDataVazia ? QDate() : d;
}

void CampoData::definirData(const QDate& d)
{
    // In a box that may be empty, a date on or before kDataVazia empties it, as an invalid one
    // does. In the other kind an invalid date changes nothing.
    if (d.isValid() && (!m_vazioPermitido || d > kDataVazia)) setDate(d);
    else if (m_vazioPermitido) setDate(kDataVazia);
}
