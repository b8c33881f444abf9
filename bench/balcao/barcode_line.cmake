target_link_libraries(barcode_line PRIVATE qv_sales_windows qv_schema Qt6::Widgets)
