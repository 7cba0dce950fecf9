# The Buffer stage's copy out of a ring-pool block beside std::memcpy of the same bytes, and the decoupler's
# hand-over to its worker beside a plain std::mutex/std::condition_variable queue.
zv_add_bench(processingStages SOURCES ${CMAKE_CURRENT_LIST_DIR}/processingStagesBench.cpp LIBS zvdriverframework)
