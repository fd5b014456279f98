#pragma once

#include "utilitarios.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace orvex {

class Terminal;
class VendaEmCurso;

// The windows the utilities menu leads to. One left empty belongs to a part
// of the terminal not built yet: its command says so.
struct AcoesUtilitarios {
    std::function<bool()> resumoTurno = {};        // "J": true when the shift was closed there
    std::function<void()> turnosFechados = {};     // "N"
    std::function<void()> gerenciadorNfce = {};    // "S"
    std::function<void()> administrativoTef = {};  // "T"
    std::function<void()> recebimento = {};        // "F"
    std::function<void()> convenio = {};           // "L"
    std::function<void(int movimento)> inventario = {}; // "1": the count of the typed items
};

// "Utilitários diversos": the letter-keyed menu of the sale screen's F11.
class frmfiscal : public QDialog
{
    Q_OBJECT
public:
    frmfiscal(Terminal &terminal, VendaEmCurso &venda, AcoesUtilitarios acoes, QWidget *pai = nullptr);

    // Shows the menu; true when the shift was closed from it (the program then ends).
    static bool mostra(Terminal &terminal, VendaEmCurso &venda, AcoesUtilitarios acoes, QWidget *pai = nullptr);
    bool turnoEncerrado() const { return m_turnoEncerrado; }
    QPushButton *botao(QChar tecla) const;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void executa(QChar tecla);
    void indisponivel();

    Terminal &m_terminal;
    VendaEmCurso &m_venda;
    AcoesUtilitarios m_acoes;
    UtilitariosVenda m_utilitarios;
    bool m_turnoEncerrado = false;
    QPushButton *m_tef;
};

} // namespace orvex
