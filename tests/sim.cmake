# Tests of the virtual programmer, one CTest entry per suite.
add_library(qz20simtestsupport STATIC sim/SimTestImages.h sim/SimTestImages.cpp)
target_link_libraries(qz20simtestsupport PUBLIC qz20gtestmain qz20sim)

function(qz20_sim_test name)
  add_executable(${name} sim/${name}.cpp)
  target_link_libraries(${name} PRIVATE qz20simtestsupport ${ARGN})
  add_test(NAME ${name} COMMAND ${name})
endfunction()

qz20_sim_test(SimStreamDecoderTest)
qz20_sim_test(SimReportTest Qt6::Core)
qz20_sim_test(SimOptionsTest)

qz20_sim_test(SimDeviceTest Qt6::Core)
target_compile_definitions(SimDeviceTest PRIVATE
  QZ20_SIM="$<TARGET_FILE:qz20-sim>"
  QZ20_CLI="$<TARGET_FILE:qz20-cli>")
add_dependencies(SimDeviceTest qz20-sim qz20-cli)
