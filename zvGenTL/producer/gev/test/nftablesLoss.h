#pragma once

#include "privateNetwork.h"

#if defined(ZV_HAVE_NFTABLES)
#include <nftables/libnftables.h>
#endif

#include <cstdint>
#include <string>

namespace gevtest {

// Drops a share of the UDP datagrams to one port of this host at random, as a lossy link would, by an nftables
// rule ("numgen random") in the test program's own network namespace; the table goes with the object. Resent
// packets are dropped alike.
class CNftablesLoss
{
public:
    // Whether the rules can be set here: the library is built in and the program runs in its own namespace.
    static bool isAvailable()
    {
#if defined(ZV_HAVE_NFTABLES)
        return zvtest::isInPrivateNetwork();
#else
        return false;
#endif
    }

    CNftablesLoss(uint16_t port, unsigned percent)
    {
        m_isSet = run("table inet zvloss { chain input { type filter hook input priority 0; udp dport " +
                      std::to_string(port) + " numgen random mod 100 < " + std::to_string(percent) + " drop; }; }");
    }
    ~CNftablesLoss()
    {
        if (m_isSet)
            run("delete table inet zvloss");
    }
    CNftablesLoss(const CNftablesLoss&) = delete;
    CNftablesLoss& operator=(const CNftablesLoss&) = delete;

    bool isSet() const
    {
        return m_isSet;
    }

private:
    static bool run(const std::string& command)
    {
#if defined(ZV_HAVE_NFTABLES)
        nft_ctx* pContext = nft_ctx_new(NFT_CTX_DEFAULT);
        if (pContext == nullptr)
            return false;
        nft_ctx_buffer_output(pContext);
        nft_ctx_buffer_error(pContext);
        const bool isDone = nft_run_cmd_from_buffer(pContext, command.c_str()) == 0;
        nft_ctx_free(pContext);
        return isDone;
#else
        (void)command;
        return false;
#endif
    }

    bool m_isSet = false;
};

} // namespace gevtest
