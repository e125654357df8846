# Fault and bad-file matrices.

# Faults of the programmer, cable and port through qz20-cli download against the
# virtual programmer; with Qt's application object, for the ports the suite
# opens itself.
add_executable(FaultMatrixTest FaultMatrixTest.cpp)
target_link_libraries(FaultMatrixTest PRIVATE qz20qttestmain qz20serial)
target_compile_definitions(FaultMatrixTest PRIVATE
  QZ20_CLI="$<TARGET_FILE:qz20-cli>"
  QZ20_SIM="$<TARGET_FILE:qz20-sim>")
add_dependencies(FaultMatrixTest qz20-cli qz20-sim)
add_test(NAME FaultMatrixTest COMMAND FaultMatrixTest)

# Files that cannot be loaded, or load against expectation, through qz20-cli info
# and through the window's File > Open on the offscreen platform.
add_executable(BadFileMatrixTest BadFileMatrixTest.cpp)
target_link_libraries(BadFileMatrixTest PRIVATE qz20widgettestsupport)
target_compile_definitions(BadFileMatrixTest PRIVATE QZ20_CLI="$<TARGET_FILE:qz20-cli>")
add_dependencies(BadFileMatrixTest qz20-cli)
add_test(NAME BadFileMatrixTest COMMAND BadFileMatrixTest)
