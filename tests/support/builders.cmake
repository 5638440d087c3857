# Builders of project files, drill-hole databases, model files, definition
# files, seam projects and answer sets. They need no GoogleTest, so the
# example generator and the benchmarks link them as well as the tests (the
# rest of tests/support forms strativa_test_support).
set(STRATIVA_BUILDER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/answers_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/defs_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dh_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/seam_project.cpp)
add_library(strativa_builders STATIC ${STRATIVA_BUILDER_SOURCES})
target_include_directories(strativa_builders PUBLIC ${CMAKE_CURRENT_LIST_DIR}/.. ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(strativa_builders PUBLIC strativa_frame)
