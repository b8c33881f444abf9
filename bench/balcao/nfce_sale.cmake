target_link_libraries(nfce_sale PRIVATE qv_sales qv_fiscal qv_schema)
add_dependencies(nfce_sale quorvel-peer-emissor)
