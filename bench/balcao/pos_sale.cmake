target_link_libraries(pos_sale PRIVATE qv_sales_windows qv_schema Qt6::Widgets)
