target_link_libraries(item_search PRIVATE qv_registers_windows qv_schema Qt6::Widgets)
