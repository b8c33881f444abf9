#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The front desk: every lodging room of the selected company as a tile with its number, name,
// description and state (free, occupied, reserved, cleaning), narrowed by text and state; "Abrir"
// opens the room's coming reservations, its occupation record, or the cleaning confirmation
// that frees it. The states are read again from the occupations at every refresh.
class TformOcupacoesAtendimento : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformOcupacoesAtendimento(QWidget* pai = nullptr);

    QString imovelid; // empty: the rooms of every property

    struct Comodo
    {
        QString id, codigo, nome, nomedescricao, statuscomodo, tarifaid;
    };
    // The rooms read by the last refresh, and those the filters show.
    const QList<Comodo>& comodos() const { return m_comodos; }
    QList<Comodo> comodosVisiveis() const;
    // The tile shown as current; nullptr without rooms.
    const Comodo* comodoAtual() const;
    void selecionarComodo(const QString& id);

    QCheckBox* checkLivre;
    QCheckBox* checkOcupado;
    QCheckBox* checkReservado;
    QCheckBox* checkLimpeza;
    QLineEdit* edPesquisa;
    QComboBox* edLinhas;
    QComboBox* edColunas;
    QListWidget* grade;
    QPushButton* btnAbrir;
    QPushButton* btnFechar;

    void filtrar();
    void aplicarFiltros();
    void abrir();
    void carregarGrade();
    void gravarGrade();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ajustarTiles();

    QList<Comodo> m_comodos;
    bool m_mostrada = false;
    bool m_carregandoGrade = false;
};
