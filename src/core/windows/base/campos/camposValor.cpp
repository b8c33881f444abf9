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
    if (std::fabs(v->toDouble()) >= limite) return std::nullopt;
    return v->toDouble();
}

std::optional<double> CampoNumero::valorInformado() const
{
    if (vazio()) return std::nullopt;
    return valor();
}

std::optional<double> CampoNumero::lerValor()
{
    const std::optional<double> v = valor();
    if (!v) {
        mensagens().avisar(mensagemNumeroInvalido(m_rotulo));
        setFocus();
        selectAll();
    }
    return v;
}

QString CampoNumero::textoDe(double v) const
{
    if (!std::isfinite(v)) return {};
    if (m_comSimbolo && m_formato == FormatoEdicao::Moeda) return floatParaMoeda(arredondarDinheiro(v));
    return textoDoValor(m_formato, Mascara::Nenhuma,
                        m_formato == FormatoEdicao::Moeda ? arredondarDinheiro(v) : arredondarQuantidade(v));
}

void CampoNumero::definirValor(double v) { setText(textoDe(v)); }

bool DigitacaoData::antesDaTecla(QDateTimeEdit* caixa, QLineEdit* texto, QKeyEvent* e, bool vazio)
{
    const QString t = e->text();
    const bool digito = !t.isEmpty() && t.at(0).isDigit();
    const bool recomecar = m_recomecar;
    m_recomecar = false;
    if (m_avancouNoDigito && (t == QLatin1String("/") || t == QLatin1String(":") || t == QLatin1String(" "))) {
        m_avancouNoDigito = false;
        e->accept();
        return true;
    }
    if (digito && vazio) {
        caixa->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        caixa->setSelectedSection(caixa->sectionAt(0));
    } else if (digito && recomecar &&
               (!texto->hasSelectedText() || texto->selectedText() == texto->text() || caixa->currentSectionIndex() == 0)) {
        const QDateTime atual = caixa->dateTime();
        caixa->setDateTime(QDateTime(atual.date(), QTime(atual.time().hour(), atual.time().minute())));
        caixa->setSelectedSection(caixa->sectionAt(0));
    }
    m_secaoAntes = caixa->currentSection();
    return false;
}

void DigitacaoData::depoisDaTecla(QDateTimeEdit* caixa, QKeyEvent* e)
{
    const bool digito = !e->text().isEmpty() && e->text().at(0).isDigit();
    m_avancouNoDigito = digito && caixa->currentSection() != m_secaoAntes;
}

void DigitacaoData::calendarioVazio(QDateTimeEdit* caixa)
{
    const QDate hoje = QDate::currentDate();
    caixa->calendarWidget()->setCurrentPage(hoje.year(), hoje.month());
}

CampoData::CampoData(const QDate& inicial, QWidget* pai, bool vazioPermitido)
    : CaixaDataDigitada<QDateEdit>(pai)
    , m_vazioPermitido(vazioPermitido)
{
    setLocale(localeBR());
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    if (m_vazioPermitido) {
        setMinimumDate(kDataVazia);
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
    setDateTime(minimumDateTime());
    calendarWidget()->installEventFilter(this);
}

QDate CampoData::data() const
{
    const QDate d = date();
    return m_vazioPermitido && d <= kDataVazia ? QDate() : d;
}

void CampoData::definirData(const QDate& d)
{
    if (d.isValid() && (!m_vazioPermitido || d > kDataVazia)) setDate(d);
    else if (m_vazioPermitido) setDate(kDataVazia);
}
