# The consumer's register ports over the scripted producer, against the producer's own port calls.
if(TARGET zvscriptedproducerclient)
    zv_add_bench(genTLPort SOURCES ${CMAKE_CURRENT_LIST_DIR}/genTLPortBench.cpp
        LIBS zvtrevantcore zvscriptedproducerclient)
    zv_scripted_producer_paths(genTLPort_bench)
endif()
