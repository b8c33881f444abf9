target_link_libraries(${nome} PRIVATE qv_servers_velmora qv_schema)
add_dependencies(${nome} velmora_movel)
