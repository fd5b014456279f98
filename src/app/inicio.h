#pragma once

#include "cash/turnos.h"
#include "sale/venda_em_curso.h"

#include <QString>

namespace orvex {

class Banco;
class Relogio;
class Terminal;

// Copies of terminal settings the sale screen keeps.
struct EstadoTerminal {
    bool terminal_mostrar_custo = false;
    bool terminal_atualizar_preco_inventario = false;
    bool terminal_Operar_com_pre_venda = false;
    int formaoperacao = 0;
    int tipovenda = 0;
    QString host_qesto_ws; // the maker's web services, found at start-up
};

// Later steps of the start-up that belong to other subsystems (pending NFC-e,
// label defaults, the card client's login) plug in here.
class PassosInicio
{
public:
    virtual ~PassosInicio() = default;
    virtual void processaPendenciasNfce() {}
    // The card client starts; the transactions it still holds pending are settled.
    virtual void processaPendenciasTef() {}
    // The PIN pad turned on with its logo, when it shows the PIX charges.
    virtual void ligaPinPad() {}
    // Once the operator is in and the sale in progress is back: PIX charges
    // of that sale paid while the terminal was stopped.
    virtual void recuperaPagamentosPix() {}
    // The Payer Checkout client: started when it is set and not running, logged in when it runs.
    virtual void loginPayer() {}
    virtual void garanteCamposEtiqueta() {}
};

// The decisions of the terminal's start-up, in the order the sale screen
// runs them. Every refusal is shown and logged here; the window only ends.
class InicioTerminal
{
public:
    InicioTerminal(Terminal &terminal, const Turnos &turnos);

    // The host of the maker's web services from their list, or the fallback
    // host of the settings when the list cannot be read; nothing is shown.
    QString lista_servicos() const;

    // The file-server checks; false ends the program before anything else runs.
    bool verificacoes_servidor();

    // The first activation after the checks: consumer, settings, login with
    // permission 211, the shift. False ends the program.
    bool primeira_entrada(EstadoTerminal &estado, Turno &turno, VendaEmCurso &venda, QString *erro = nullptr);

    // Every activation: the sale in progress and the counters.
    void restaura_venda(VendaEmCurso &venda) const;
    void acerta_contadores() const;

    void defineOutrosPassos(PassosInicio *passos) { m_passos = passos; }

private:
    Terminal &m_terminal;
    const Turnos &m_turnos;
    PassosInicio m_semPassos;
    PassosInicio *m_passos = &m_semPassos;
};

// Whether NFC-e issued in contingency in the last four days still await transmission.
bool ha_contingencia_pendente(const Banco &banco, const Relogio &relogio);

// The number of the last sale this terminal stored; 0 before its first.
qlonglong ultima_venda(const Banco &banco, const QString &terminal);

} // namespace orvex
