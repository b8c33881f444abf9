#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QJsonObject>
#include <QString>

class QListWidget;
class QPushButton;

// The chart chooser: the user picks a chart type for the caller's summary and the chart page
// (funcaoGerarGrafico.h) opens in the system's browser. The type chosen is remembered under
// idgrafico, so each summary starts with its own last choice.
//
// The caller creates it, sets data (from funcaoGerarGrafico or a builder of its own) and
// idgrafico, shows it modally and frees it.
class TformGraficosGerar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformGraficosGerar(QWidget* pai = nullptr);

    QJsonObject data;
    QString idgrafico;

    QListWidget* listaTipos;
    QPushButton* btnGerar;

    // "Gerar Gráfico": writes the page, opens it with the system's browser
    // (QDesktopServices, whose file handler tests replace) and closes; a failure is told and
    // nothing opens.
    void gerarGrafico();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_mostrado = false;
};
