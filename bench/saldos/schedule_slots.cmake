target_link_libraries(${nome} PRIVATE qv_modules qv_schema)
