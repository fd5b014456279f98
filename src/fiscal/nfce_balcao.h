#pragma once

#include "transmissao_nfce.h"

#include "sale/documentos_venda.h"

#include <functional>
#include <optional>

namespace orvex {

class AutorizadorNfce;
class ImpressaoGrafica;
class ServicosFabricante;
class Terminal;

// What the counter's NFC-e needs besides the terminal.
struct ExtrasNfceBalcao {
    ImpressaoGrafica &grafica;
    // The maker's archive; none: authorised documents are not sent to it.
    std::function<ServicosFabricante *()> servicos = {};
    // "Identificação do consumidor": the consumer's CPF or CNPJ, starting from
    // `atual`; nothing when the operator left. None: nobody is asked.
    std::function<std::optional<QString>(const QString &atual)> documentoConsumidor = {};
};

// The NFC-e at the counter: the documents window's "N" and "I" and the
// automatic emission after a sale, and the pending documents of the start-up
// and of the red panel. The authoriser is reached as the terminal's settings
// say at the moment of each operation, inside the wait window.
class NfceBalcao
{
public:
    NfceBalcao(Terminal &terminal, ExtrasNfceBalcao extras);

    // The NFC-e of stored sale `venda`. One already issued is offered for
    // printing again ("N") or refused ("I"). Otherwise it is built with the
    // number the sale holds (one reserved by a card payment, or one a failed
    // try drew) or a new one, and transmitted: authorised or issued offline,
    // the DANFCe is printed with the drawer kick when asked and a second copy
    // when the terminal offers one; "I" also marks the sale's lines. A denied
    // document marks its own row; any failure is shown with the authority's
    // answer.
    DesfechoNfce emite(qlonglong venda, bool vendaAntiga, bool abreGaveta);

    // ProcessarPendenciasNFCe in the wait window; what failed is shown.
    ResumoPendencias processaPendencias();

private:
    // Runs `operacao` with the authoriser opened, in the wait window showing
    // `espera`; false when it could not be opened (told under `falha`).
    bool comAutorizador(const QString &espera, const QString &falha,
                        const std::function<void(const AutorizadorNfce &)> &operacao);
    bool imprime(const QByteArray &xml);

    Terminal &m_terminal;
    ExtrasNfceBalcao m_extras;
};

} // namespace orvex
