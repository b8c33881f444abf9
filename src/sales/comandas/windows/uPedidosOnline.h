#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class ModeloConsulta;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;

// The monitor of orders that wait for confirmation (status 10, every company): accept, refuse,
// open, and the production tickets of the open sales, by hand or every 5 s with automatic
// acceptance. A decision changes an order only while it still waits, so two workstations never
// overwrite each other's decision. Created once, shown without blocking; closing hides it.
class TformPedidosOnline : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformPedidosOnline(QWidget* pai = nullptr);

    // Opens the order in the sale window (modal); tests replace it.
    std::function<void(const QString& id, int tipo, int subtipo)> abrirPedido;

    ModeloConsulta* modelo() const { return m_modelo; }
    QTabWidget* abas;
    QTableView* grade;
    QPushButton* btnAceitar;
    QPushButton* btnCancelar;
    QPushButton* btnCarregarOnline;
    QCheckBox* PedidosOnlineAceitarAutomaticamente;
    QCheckBox* PedidosOnlineReceberAutomaticamente;
    QLineEdit* edSegundos;
    QPlainTextEdit* memoLog;
    QTimer temporizadorAceitar;
    QTimer temporizadorReceber;

    void carregar();
    QString pedidoAtual() const;
    void aceitar();
    void recusar();
    // The production tickets of the open sales of the selected company and of the companies
    // whose orders were accepted here.
    void imprimirSolicitados();
    void abrirAtual();
    void tiqueAceitar();
    void tiqueReceber();
    void aplicarIntervalo();
    void registrar(const QString& texto);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    void decidir(int status);
    ModeloConsulta* m_modelo;
    QSet<QString> m_empresasAceitas;
};
